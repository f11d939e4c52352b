-- Sieve of Eratosthenes, 8190 flags, 700 passes (same algorithm as sieve.bas).
local n, size, total = 700, 8190, 0.0
local flags = {}
for i = 0, 8191 do flags[i] = 0 end
for _ = 1, n do
  local count = 0
  for i = 0, size do flags[i] = 1 end
  for i = 0, size do
    if flags[i] ~= 0 then
      local prime = i + i + 3
      local k = i + prime
      while k <= size do
        flags[k] = 0
        k = k + prime
      end
      count = count + 1
    end
  end
  total = total + count
end
print(math.floor(total))
