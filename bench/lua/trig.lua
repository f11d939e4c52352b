-- Transcendental functions in a loop (trig.bas).
local n, s = 1500000, 0.0
local log, sin, sqrt, exp = math.log, math.sin, math.sqrt, math.exp
for k = 1, n do
  local x = k / n
  local a = x ^ 1.5
  local b = log(k)
  local c = sin(k)
  local d = sqrt(x)
  local e = exp(x)
  s = s + a + b + c + d + e
end
print(math.floor(10 * s))
