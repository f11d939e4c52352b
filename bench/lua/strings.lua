-- String building with tostring/sub/find (strings.bas; STR$ has a sign position).
local function strs(n)
  if n >= 0 then return " " .. tostring(n) end
  return "-" .. tostring(-n)
end
local nr, c, s = 250, 0, ""
for r = 1, nr do
  for i = 1, 1000 do
    local a = strs(i + r)
    local b = a:sub(2) .. "-" .. a:sub(-2) .. a:sub(1, 2)
    s = s .. b
    if #s > 200 then s = s:sub(#s - 119) end
    local p = s:find("-" .. a:sub(3, 3), 1, true) or 0
    c = (c + p + #s + #b) % 30011
  end
end
print(c)
