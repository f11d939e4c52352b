10 REM a routine that writes AAh over the whole megabyte and the 64 KiB
20 REM beyond it, sparing only the data segment: the interpreter carries on
30 DEFINT A-Z: A = 0: B = 0: C = 0: D = 0: E = 0: F = 0: G = 0: H = 0: I = 0: P = 0: H$ = "": S$ = "KEPT": DIM R(40): A = 4321: R(40) = 99
40 H$ = "BB000081FB0010740D8EC331FFB90080B8AAAAFCF3AB81C3001075E7"
50 H$ = H$ + "B8FFFF8EC0BF1000B9F87FB8AAAAF3ABCB"
60 P = VARPTR(R(0))
70 FOR I = 0 TO LEN(H$) \ 2 - 1: POKE P + I, VAL("&H" + MID$(H$, 2 * I + 1, 2)): NEXT
80 CALL P
90 DEF SEG = 0: B = PEEK(0): C = PEEK(&H510): DEF SEG = &HB800: D = PEEK(0): E = PEEK(&H3FFF)
100 DEF SEG = &H2000: F = PEEK(0): DEF SEG = &HFFFF: G = PEEK(&H10): H = PEEK(&HFFFF)
110 PRINT "data"; A; S$; R(40)
120 PRINT "vectors"; B; C; "video"; D; E; "after the data segment"; F
130 PRINT "top"; G; H
140 DEF SEG: FOR I = 1 TO 3: PRINT I;: NEXT: PRINT
150 ON ERROR GOTO 200
160 OPEN "O", #1, "KEPT.TXT": PRINT #1, S$: CLOSE: OPEN "I", #1, "KEPT.TXT": LINE INPUT #1, H$: CLOSE
170 PRINT "file "; H$: KILL "KEPT.TXT"
180 END
200 PRINT "error"; ERR; "in"; ERL: END
