10 REM Opening and closing files moves string space; strings keep their values
20 A$="AB"+"CD":DIM B$(2):B$(1)=A$+"E":F=FRE(0)
30 OPEN "O",1,"ONE.TXT":OPEN "R",2,"TWO.DAT",50
40 PRINT A$;" ";B$(1);F-FRE(0)
50 C$="NEW"+" STRING":CLOSE 1
60 PRINT A$;" ";B$(1);" ";C$
70 PRINT #2,C$;:CLOSE 2
80 PRINT A$;" ";B$(1);" ";C$;F-FRE(0)
