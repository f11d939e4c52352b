10 REM INT 5 from machine code prints the screen on the printer
20 DEFINT A-Z: P = 0: DIM R(4): P = VARPTR(R(0)): POKE P, &HCD: POKE P + 1, 5: POKE P + 2, &HCB
30 CLS: PRINT "ON THE SCREEN": LOCATE 3, 5: PRINT "ROW THREE"
40 CALL P
