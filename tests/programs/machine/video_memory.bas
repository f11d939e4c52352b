10 REM what PRINT and LOCATE put on the screen is in video memory at B800h
20 CLS: PRINT "HELLO": LOCATE 5, 10: COLOR 14, 1: PRINT "AT";: COLOR 7, 0
30 DEF SEG = &HB800: A$ = "": FOR I = 0 TO 8 STEP 2: A$ = A$ + CHR$(PEEK(I)): NEXT: B = PEEK(1)
40 C$ = CHR$(PEEK((4 * 80 + 9) * 2)) + CHR$(PEEK((4 * 80 + 10) * 2)): D = PEEK((4 * 80 + 9) * 2 + 1)
50 REM a POKE to video memory shows on the screen, where SCREEN( reads it
60 POKE (7 * 80 + 2) * 2, ASC("Z"): DEF SEG
70 LOCATE 10, 1: PRINT A$; B; C$; D; CHR$(SCREEN(8, 3))
80 REM the cursor position in the BIOS data area follows LOCATE
90 LOCATE 12, 7: DEF SEG = &H40: R = PEEK(&H51): K = PEEK(&H50): DEF SEG: PRINT "cursor row"; R; "column"; K
100 REM a typed key waits in the BIOS buffer, PEEK(&H6A) sees it and POKE empties it
110 PRINT "key waiting"; PEEK(&H6A): WAIT &H64, 1: REM the keyboard controller has a key
120 DEF SEG = &H40: H = PEEK(&H1A): K = PEEK(H): DEF SEG: PRINT "then"; PEEK(&H6A); "the key "; CHR$(K); INP(&H60)
130 POKE &H6A, 0: PRINT "after POKE &H6A,0"; PEEK(&H6A)
