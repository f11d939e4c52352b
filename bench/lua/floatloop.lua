-- Arithmetic with a subroutine call and five array stores per pass (floatloop.bas).
local function sub() end
local n = 3777777
local m = {0, 0, 0, 0, 0, 0}
local a = 0.0
for k = 1, n do
  a = k / 2 * 3 + 4 - 5
  sub()
  for l = 1, 5 do m[l] = a end
end
print(math.floor(a))
