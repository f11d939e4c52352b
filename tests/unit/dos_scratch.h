// Test fixture for the DOS layer: a fresh scratch directory mounted as X:
// and made the current drive, the layer otherwise as at start-up.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos_services.h"

constexpr int kDriveX = 'X' - 'A';
constexpr int kDriveY = 'Y' - 'A';

class DosScratch : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zz_dos_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    DosStartup();
    ASSERT_EQ(DosMount('X', root_), DosError::None);
    ASSERT_EQ(DosSetCurrentDrive(kDriveX), DosError::None);
  }

  void TearDown() override {
    DosStartup();
    std::error_code ec;
    // Read-only files and directories must not stop the clean-up.
    for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec))
      if (!e.is_symlink()) chmod(e.path().c_str(), 0755);
    std::filesystem::remove_all(root_, ec);
  }

  std::string Host(const std::string& rel) const { return root_ + "/" + rel; }

  void Write(const std::string& rel, const std::string& content = "") const {
    std::filesystem::create_directories(std::filesystem::path(Host(rel)).parent_path());
    std::ofstream(Host(rel), std::ios::binary) << content;
  }

  void MakeDir(const std::string& rel) const { std::filesystem::create_directories(Host(rel)); }

  std::string Read(const std::string& rel) const {
    std::ifstream in(Host(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  bool Exists(const std::string& rel) const {
    struct stat st;
    return lstat(Host(rel).c_str(), &st) == 0;
  }

  // Names in the scratch directory (or a subdirectory), sorted.
  std::vector<std::string> List(const std::string& rel = "") const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(rel.empty() ? root_ : Host(rel)))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::string root_;
};
