10 REM CALL, CALLS and USR running hand-assembled 8086 routines
20 DEFINT A-Z: A = 0: B = 0: C = 0: I = 0: P = 0: Q = 0: E = 0: H$ = "": S$ = "HELLO": T$ = "": U$ = "": V$ = "": DIM R(60)
30 ON ERROR GOTO 8000
40 REM PUSH BP / MOV BP,SP / MOV BX,[BP+6] / MOV WORD [BX],42 / POP BP / RETF 2
50 H$ = "5589E58B5E06C7072A005DCA0200": GOSUB 9000: CALL P(A): PRINT "written through its address"; A
60 REM three arguments, the last nearest the return address: A = B + C
70 H$ = "5589E58B5E068B078B5E0803078B5E0A89075DCA0600": GOSUB 9000
80 B = 30: C = 12: A = 0: CALL P(A, B, C): PRINT "three arguments"; A; B; C
90 REM CALLS: segment and offset of each argument; LDS BX,[BP+6] / MOV WORD [BX],7
100 H$ = "5589E51EC55E06C70707001F5DCA0400": GOSUB 9000: A = 0: CALLS P(A): PRINT "calls"; A
110 REM a string argument passes its descriptor: its length into A
120 H$ = "5589E58B5E068A0FB5008B5E08890F5DCA0400": GOSUB 9000
125 A = 0: CALL P(A, S$): PRINT "descriptor length"; A
130 REM INT 10h: teletype AH=0Eh writes through the console
140 H$ = "B8410ECD10B8420ECD10B80D0ECD10B80A0ECD10CB": GOSUB 9000: CALL P: PRINT "after teletype"
150 REM INT 10h: cursor to row 10 column 5, then AH=09h writes "X" three times
160 H$ = "B402B700BA050ACD10B85809BB1E00B90300CD10CB": GOSUB 9000: CALL P: DEF SEG = &HB800
170 A = PEEK(1610): B = PEEK(1611): C = PEEK(1614): E = PEEK(1616): DEF SEG
180 PRINT "int 10h write:"; A; B; C; E
190 REM INT 21h AH=09h: a text ending in "$" after the code
200 H$ = "E800005A83C209B409CD21CB" + "48492046524F4D20444F53210D0A24": GOSUB 9000: CALL P
210 REM INT 21h AH=02h, then AH=4Ch ends the routine before its HLT
220 H$ = "B402B23FCD21B221CD21B8004CCD21F4": GOSUB 9000: CALL P: PRINT " ended by 4Ch"
230 REM INT 11h: the equipment word into A
240 H$ = "5589E5CD118B5E0689075DCA0200": GOSUB 9000: CALL P(A): PRINT "equipment &H"; HEX$(A)
250 REM OUT DX,AL to the CRT controller; INP reads it back
260 H$ = "BAD403B00EEE42B05AEECB": GOSUB 9000: CALL P: OUT &H3D4, 14: PRINT "crtc register 14"; INP(&H3D5)
270 REM IN AL,DX: the routine reads what OUT wrote, into A
280 OUT &H3D4, 15: OUT &H3D5, 99: H$ = "5589E5BAD503EC30E48B5E0689075DCA0200": GOSUB 9000
285 CALL P(A): PRINT "crtc register 15 from machine code"; A
290 REM faults: an invalid opcode, a halt, a division overflow
300 H$ = "0F0B": GOSUB 9000: PRINT "invalid opcode";: CALL P
310 H$ = "F4": GOSUB 9000: PRINT "halt";: CALL P
320 H$ = "31C9F7F1CB": GOSUB 9000: PRINT "divide";: CALL P
330 REM an element passed, then a new simple variable: the element moved
340 H$ = "CA0400": GOSUB 9000: PRINT "stale element";: CALL P(R(0), NEWONE)
350 GOSUB 9000: PRINT "element then known variable";: CALL P(R(0), A): PRINT " ok"
352 REM a routine in another segment: CS is the DEF SEG segment, DS the data segment
354 DEF SEG = &H3000: H$ = "5589E58B5E06C707D2045DCA0200": FOR I = 0 TO 13: POKE 16 + I, VAL("&H" + MID$(H$, 2 * I + 1, 2)): NEXT
356 Q = 16: A = 0: CALL Q(A): DEF SEG: PRINT "called at 3000:0010"; A
360 REM the routine's offset from a variable never assigned is 0
370 PRINT "call through a string";: CALL S$
380 REM USR: the type in AL, integer result through the second entry point
390 H$ = "88C3B700FF5C04CB": GOSUB 9000: DEF USR = P
400 PRINT "usr types"; USR(1); USR(1.5!); USR(1#); USR("A")
410 REM the first entry point converts to integer (BX); SHL BX,1; result
420 H$ = "FF1CD1E3FF5C04CB": GOSUB 9000: DEF USR3 = P
430 PRINT "usr3 doubles"; USR3(21); USR3(2.6); USR3(-7)
440 PRINT "usr3 of 40000";: PRINT USR3(40000!)
450 PRINT "usr3 of a string";: PRINT USR3("X")
460 REM a string argument: DX holds its descriptor; its length as result
470 H$ = "89D38A1FB700FF5C04CB": GOSUB 9000: DEF USR9 = P: PRINT "usr9 length"; USR9(S$ + "!!")
480 REM a routine that only returns leaves the argument as the result
490 H$ = "CB": GOSUB 9000: DEF USR0 = P: PRINT "usr0"; USR0(2.5); USR0(-3#); USR0(S$)
492 REM the argument's temporary is given back before the call: a string result
494 REM stays whole while later strings are made and assigned
496 T$ = USR0(S$ + "Y"): U$ = USR0("C" + "D"): V$ = USR0(LEFT$(S$, 2)) + USR0(RIGHT$(S$, 2))
498 PRINT "usr0 strings "; T$; " "; U$; " "; V$
500 PRINT "usr5 undefined";: PRINT USR5(1)
510 PRINT "data intact"; B; S$; R(59)
520 END
8000 PRINT " error"; ERR; "in"; ERL: RESUME NEXT
9000 REM pokes the hexadecimal bytes of H$ into R() and sets P to them
9010 P = VARPTR(R(0)): R(59) = 5959
9020 FOR I = 0 TO LEN(H$) \ 2 - 1: POKE P + I, VAL("&H" + MID$(H$, 2 * I + 1, 2)): NEXT
9030 RETURN
