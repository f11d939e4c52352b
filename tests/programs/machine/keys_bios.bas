10 REM INT 16h with typed keys: AH=01h sees a key without taking it, AH=00h
20 REM takes it with its scan code, AH=02h gives the shift state
30 DEFINT A-Z: A = 0: B = 0: I = 0: P = 0: H$ = "": DIM R(40)
40 REM AH=01h in a loop until a key waits; the key word into A, without taking it
50 H$ = "5589E5B401CD1674FA8B5E0689075DCA0200": GOSUB 900: CALL P(A)
60 PRINT "waiting: "; CHR$(A AND 255); A \ 256; "still there"; PEEK(&H6A)
70 REM AH=00h takes it
80 H$ = "5589E5B400CD168B5E0689075DCA0200": GOSUB 900: CALL P(A): PRINT "taken: "; CHR$(A AND 255); A \ 256; "left"; PEEK(&H6A)
90 CALL P(A): PRINT "next: "; CHR$(A AND 255); A \ 256
100 CALL P(A): PRINT "extended key: "; A AND 255; A \ 256
110 END
900 P = VARPTR(R(0))
910 FOR I = 0 TO LEN(H$) \ 2 - 1: POKE P + I, VAL("&H" + MID$(H$, 2 * I + 1, 2)): NEXT
920 RETURN
