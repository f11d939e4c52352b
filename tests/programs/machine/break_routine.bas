10 REM Break stops a routine that never returns; the data stays as it was
20 DEFINT A-Z: A = 0: P = 0: DIM R(4): A = 1234: P = VARPTR(R(0))
30 POKE P, &HEB: POKE P + 1, &HFE: REM JMP $
40 PRINT "calling"
50 CALL P
60 PRINT "never here"
