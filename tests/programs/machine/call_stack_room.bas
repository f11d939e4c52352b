10 REM CALL takes stack room for every argument it pushes: a hundred on
20 REM a small stack is "Out of memory", not an overwritten string space
30 CLEAR ,,300: DEFINT A-Z: A = 0: Q = 0: S$ = "KEPT": DEF SEG = &H3000: POKE 0, &HCA: POKE 1, 200: POKE 2, 0
40 ON ERROR GOTO 100
50 CALL Q(A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A,A)
60 PRINT "called on the larger stack; string "; S$: END
100 PRINT "error"; ERR; "in"; ERL; "string "; S$
110 CLEAR ,,1000: A = 0: Q = 0: S$ = "KEPT": DEF SEG = &H3000: ON ERROR GOTO 0: GOTO 50
