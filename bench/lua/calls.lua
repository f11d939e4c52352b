-- User functions, three levels of nested calls, while loops (calls.bas).
local function fnh(x) return (x * 31 + 7) % 1009 end
local function fnsq(x) return x * x % 1000 end
local function fnmx(x, y) if x > y then return x end return y end
local a, b, c, j, r = 0, 0, 0, 0, 0
local function level3()
  local k = 0
  while k < 3 do
    k = k + 1
    b = (b + fnh(k + a)) % 1000
  end
end
local function level2()
  b = fnsq(a % 181)
  level3()
end
local function level1()
  a = fnh((j + r) % 1000)
  level2()
  c = (c + fnmx(a, b)) % 30011
end
for rr = 1, 800 do
  r = rr
  j = 0
  while j < 1000 do
    j = j + 1
    level1()
  end
end
print(c)
