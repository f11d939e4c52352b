10 REM The data segment's compatibility locations and video memory at B800h
20 DEF SEG
30 PRINT "current line"; PEEK(&H2E) + 256 * PEEK(&H2F)
40 PRINT "key waiting"; PEEK(&H6A)
50 POKE &H6A, 0
60 DEF SEG = 0
70 PRINT "data segment word"; HEX$(PEEK(&H510) + 256 * PEEK(&H511))
80 DEF SEG = &H40
90 PRINT "BIOS mode"; PEEK(&H49); "columns"; PEEK(&H4A)
100 SCREEN ,,1,1
110 PRINT "page start "; HEX$(PEEK(&H4E) + 256 * PEEK(&H4F)); " shown"; PEEK(&H62)
120 SCREEN ,,0,0
130 DEF SEG = &HB800
140 PRINT "blank cell"; PEEK(0); PEEK(1)
150 FOR I = 0 TO 7: POKE 2 * I, I: NEXT
160 POKE 160, 219: POKE 162, 127: POKE 164, 32: POKE 166, 42
170 POKE 3998, 33
180 SYSTEM
