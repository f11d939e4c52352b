10 REM machine code reading keys through INT 16h and INT 21h (here from
20 REM redirected standard input)
30 DEFINT A-Z: A = 0: I = 0: P = 0: H$ = "": DIM R(40)
60 REM AH=00h: waits for a key; the character into A
70 H$ = "5589E5B400CD16B4008B5E0689075DCA0200": GOSUB 900
80 CALL P(A): PRINT "int 16h read "; CHR$(A)
90 REM INT 21h AH=01h reads and echoes; AH=08h reads without echo
100 H$ = "5589E5B401CD21B4008B5E0689075DCA0200": GOSUB 900: CALL P(A): PRINT " int 21h 01h read "; CHR$(A)
110 H$ = "5589E5B408CD21B4008B5E0689075DCA0200": GOSUB 900: CALL P(A): PRINT "int 21h 08h read "; CHR$(A)
120 LINE INPUT "rest: "; H$: PRINT "["; H$; "]"
130 END
900 P = VARPTR(R(0))
910 FOR I = 0 TO LEN(H$) \ 2 - 1: POKE P + I, VAL("&H" + MID$(H$, 2 * I + 1, 2)): NEXT
920 RETURN
