10 REM PEEK and POKE: address values, the compatibility locations of the
20 REM data segment, video memory and the BIOS data area
30 ON ERROR GOTO 900
40 PRINT "current line"; PEEK(&H2E) + 256 * PEEK(&H2F)
50 T = PEEK(&H30) + 256 * PEEK(&H31): V = PEEK(&H358) + 256 * PEEK(&H359)
60 PRINT "text start below variables"; T < V
70 PRINT "no key waiting"; PEEK(&H6A)
80 REM address values: -1 and 65535 are one address, beyond is Overflow
90 POKE 65535, 77: PRINT "65535 and -1"; PEEK(-1); PEEK(65535); PEEK(65535!); PEEK(-1#)
100 POKE -32768!, 12: PRINT "32768 and -32768"; PEEK(32768!)
110 FOR I = 1 TO 6: READ A: PRINT A;: PRINT PEEK(A): NEXT
120 DATA 65536, -32769, 1E6, -0.4, 65535.4, 2.6
130 READ B: IF B = -999 THEN 160
140 PRINT "poke"; B;: POKE 1000, B: PRINT "->"; PEEK(1000): GOTO 130
150 DATA 255, 256, -1, 254.6, 40000, 0, -999
160 PRINT "poke with a string"; : POKE 1000, "A"
170 REM the screen at B800h
180 DEF SEG = &HB800: POKE 0, 72: POKE 1, &H1E: POKE 3998, 33: A = PEEK(0): B = PEEK(1): C = PEEK(3998)
185 DEF SEG = &HB000: D = PEEK(&H8000)
190 PRINT "video"; A; B; C; "B000:8000 is B800:0"; D
200 REM the segment wraps within the one megabyte
210 DEF SEG = &HFFFF: POKE &H10, 99: DEF SEG = &HFFFF + 1: PRINT "FFFF:10 is not 0:0"; PEEK(0) <> 99
230 REM the BIOS data area: mode 3, 80 columns, an empty key buffer
240 DEF SEG = &H40: PRINT "bios mode"; PEEK(&H49); "columns"; PEEK(&H4A)
250 PRINT "buffer head = tail"; PEEK(&H1A) = PEEK(&H1C)
260 DEF SEG = 0: PRINT "data segment &H"; HEX$(PEEK(&H510) + 256 * PEEK(&H511))
270 REM compatibility locations answer only in the data segment
280 DEF SEG = &H1000: PRINT "1000:2E is the line"; PEEK(&H2E)
290 DEF SEG = &H1001: PRINT "1001:1E is the same byte"; PEEK(&H1E)
300 DEF SEG: POKE &H347, 7: POKE &H348, 1: PRINT "error line"; PEEK(&H347) + 256 * PEEK(&H348)
310 DEF SEG = -1: PRINT "segment -1 is FFFF"; : POKE 0, 5: DEF SEG = 65535!: PRINT PEEK(0)
320 DEF SEG = 65536!
330 DEF SEG : DEF SEG=
340 END
900 PRINT " error"; ERR; "in"; ERL: RESUME NEXT
