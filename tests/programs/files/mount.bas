10 REM A host directory mounted as drive D:
20 OPEN "I",1,"D:IN.TXT":PRINT INPUT$(10,1):CLOSE
30 OPEN "O",1,"d:sub/OUT.TXT":PRINT #1,"written on D":CLOSE
40 OPEN "O",1,"D:\SUB\OUT2.TXT":CLOSE
50 OPEN "O",1,"D:../ESCAPE.TXT"
