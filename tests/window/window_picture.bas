10 ' Drawn in the window (the key line off, as batch runs have none), then
15 ' left open for the close box; the keys typed are noted in KEYS.TXT
20 OPEN "OUT.TXT" FOR OUTPUT AS #1:PRINT #1, "written before the close box";
30 KEY OFF:SCREEN 2:CIRCLE (320,100),80:LINE (10,10)-(200,150),,B:PAINT (320,100),1
40 DRAW "BM400,20 R100 D50 L100 U50 BM410,30 P1,1":PAINT (12,12),CHR$(&HAA)+CHR$(&H55)
50 OPEN "READY" FOR OUTPUT AS #2:CLOSE #2
60 K$=INKEY$:IF K$="" THEN 60
70 OPEN "KEYS.TXT" FOR APPEND AS #3:PRINT #3, LEN(K$);ASC(K$);ASC(MID$(K$+CHR$(0),2)):CLOSE #3
80 GOTO 60
