-- Sequential file written with print and read back as items and as lines (fileio.bas).
local function num(n)
  if n >= 0 then return " " .. tostring(n) .. " " end
  return "-" .. tostring(-n) .. " "
end
local nr, nl, s = 80, 2000, 0.0
for r = 1, nr do
  local f = assert(io.open("BENCH.TXT", "wb"))
  for i = 1, nl do
    f:write(num(i), ",", "REC", num((i + r) % 100), "\r\n")
  end
  f:close()
  f = assert(io.open("BENCH.TXT", "rb"))
  for _ = 1, nl do
    local line = f:read("l"):gsub("\r$", "")
    local a, b = line:match("^([^,]*),(.*)$")
    s = s + tonumber(a) + #(b:match("^%s*(.-)%s*$"))
  end
  f:close()
  f = assert(io.open("BENCH.TXT", "rb"))
  for line in f:lines() do
    line = line:gsub("\r$", "")
    s = s + #line + tonumber(line:sub(line:find("C", 1, true) + 1))
  end
  f:close()
end
print(string.format("%d", math.floor(s)))
