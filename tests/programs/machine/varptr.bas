10 REM VARPTR and VARPTR$: the bytes of every type, array elements, files
20 ON ERROR GOTO 900
30 A% = 1234: B! = 1.5: C# = -2.25#: D$ = "HELLO": DIM E%(2, 3), F!(1), G#(1), H$(1)
40 F!(1) = -1: G#(0) = 0.5#: H$(1) = "XY"
50 RESTORE 60: FOR I = 1 TO 8: READ N$: GOSUB 800: NEXT
60 DATA A%, B!, C#, D$, "F!(1)", "G#(0)", "H$(1)", "E%(0,0)"
70 PRINT "string characters "; CHR$(PEEK(PEEK(VARPTR(D$) + 1) + 256 * PEEK(VARPTR(D$) + 2)))
80 REM elements: the first subscript varies fastest
90 PRINT "E%(2,0)-E%(1,0)"; VARPTR(E%(2, 0)) - VARPTR(E%(1, 0))
100 PRINT "E%(0,1)-E%(2,0)"; VARPTR(E%(0, 1)) - VARPTR(E%(2, 0))
110 REM a variable never assigned is not created by VARPTR or VARPTR$
120 PRINT "missing"; : PRINT VARPTR(NEVER)
130 PRINT "missing$"; : PRINT LEN(VARPTR$(NEVER$))
140 PRINT "still missing"; : PRINT VARPTR(NEVER)
150 REM a missing array is dimensioned, as any array reference does
160 PRINT "new array element"; VARPTR(NW%(10)) > 0; : PRINT VARPTR(NW%(11))
170 REM addresses from 32768 on appear negative
180 DIM Z%(16000): PRINT "high element negative"; VARPTR(Z%(16000)) < 0
190 REM files: the address of the mode byte
200 OPEN "O", #1, "VP.TXT": PRINT "output mode byte"; PEEK(VARPTR(#1))
210 CLOSE 1: OPEN "I", #2, "VP.TXT": PRINT "input mode byte"; PEEK(VARPTR(#2));
220 PRINT " file number"; PEEK(VARPTR(#2) - 5): CLOSE
230 PRINT "closed file"; : PRINT VARPTR(#2)
240 PRINT "file 256"; : PRINT VARPTR(#256)
250 PRINT "syntax"; : PRINT VARPTR(A%
260 PRINT "syntax$"; : PRINT VARPTR$ A%
270 KILL "VP.TXT": END
800 REM the value's bytes through VARPTR, and VARPTR$'s three bytes
810 X = VARPTR(E%(0, 0)): X$ = VARPTR$(E%(0, 0)): T = 2
820 IF N$ = "A%" THEN X = VARPTR(A%): X$ = VARPTR$(A%): T = 2
830 IF N$ = "B!" THEN X = VARPTR(B!): X$ = VARPTR$(B!): T = 4
840 IF N$ = "C#" THEN X = VARPTR(C#): X$ = VARPTR$(C#): T = 8
850 IF N$ = "D$" THEN X = VARPTR(D$): X$ = VARPTR$(D$): T = 3
855 IF N$ = "F!(1)" THEN X = VARPTR(F!(1)): X$ = VARPTR$(F!(1)): T = 4
860 IF N$ = "G#(0)" THEN X = VARPTR(G#(0)): X$ = VARPTR$(G#(0)): T = 8
865 IF N$ = "H$(1)" THEN X = VARPTR(H$(1)): X$ = VARPTR$(H$(1)): T = 3
870 PRINT N$; TAB(9);
875 FOR J = 0 TO T - 1: PRINT RIGHT$("0" + HEX$(PEEK(X + J)), 2); " ";: NEXT
880 PRINT TAB(36); "type"; ASC(X$); "same address"; CVI(MID$(X$, 2)) = X; LEN(X$)
890 RETURN
900 PRINT " error"; ERR; "in"; ERL: RESUME NEXT
