10 REM with --machine-limit=1 a routine that never returns stops after a
20 REM million instructions with "Illegal function call"; the program goes on
30 DEFINT A-Z: A = 0: P = 0: DIM R(4): A = 77: P = VARPTR(R(0))
40 POKE P, &HEB: POKE P + 1, &HFE: REM JMP $
50 ON ERROR GOTO 100
60 CALL P: PRINT "resumed after the call"
70 DEF USR = P: PRINT USR(1)
80 PRINT "still running"; A: END
100 PRINT "stopped: error"; ERR; "in"; ERL: RESUME NEXT
