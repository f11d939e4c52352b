10 ' DRAW numbers and substrings from variables: by VARPTR$ and by name
20 SCREEN 1:A%=20:S$="D10":PSET (10,10),0
30 DRAW "C3R="+VARPTR$(A%):PRINT POINT(0);POINT(1);POINT(20,10);POINT(30,10)
40 DRAW "X"+VARPTR$(S$):PRINT POINT(0);POINT(1)
50 DIM B(5):B(3)=7:DRAW "L="+VARPTR$(B(3)):PRINT POINT(0)
60 DRAW "L=B;":PRINT POINT(0)
70 ' An address that names no variable any more is refused
80 ON ERROR GOTO 200
90 Q$=VARPTR$(A%):ERASE B:DIM C%(5):Z$=VARPTR$(C%(1))
100 DRAW "R="+MID$(Z$,1,1)+CHR$(ASC(MID$(Z$,2,1))+1)+MID$(Z$,3,1)
110 DRAW "R=" + CHR$(4) + MID$(Z$,2)
120 DRAW "X" + VARPTR$(A%)
130 DRAW "R=S$;"
140 END
200 PRINT "error";ERR;"in";ERL:RESUME NEXT
