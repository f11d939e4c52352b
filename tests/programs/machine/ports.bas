10 REM INP, OUT and WAIT on the PC's ports
20 ON ERROR GOTO 900
30 REM the CRT controller: an index and the register it selects
40 OUT &H3D4, 14: OUT &H3D5, 7: OUT &H3D4, 15: OUT &H3D5, 208
50 OUT &H3D4, 14: PRINT "cursor registers"; INP(&H3D5);: OUT &H3D4, 15: PRINT INP(&H3D5); "index"; INP(&H3D4)
60 OUT &H3D4, 255: PRINT "index has five bits"; INP(&H3D4)
70 REM mode and colour select are kept where the BIOS keeps its copy
80 OUT &H3D9, 5: OUT &H3D8, &H2D: DEF SEG = &H40: PRINT "bios copies"; PEEK(&H66); PEEK(&H65): DEF SEG
90 PRINT "write-only read"; INP(&H3D9)
100 REM the interrupt controller's mask; no interrupt in service
110 M = INP(&H21): OUT &H21, &HFF: PRINT "mask"; M; INP(&H21); "in service"; INP(&H20): OUT &H21, M
120 PRINT "keyboard controller ready for a command"; INP(&H64) AND 2
130 PRINT "nothing at 300h"; INP(&H300);: OUT &H300, 1: PRINT INP(&H300)
140 PRINT "status unused bits"; INP(&H3DA) AND &HF0
150 REM WAIT ends when the retrace bits change, as they do with time
160 WAIT &H3DA, 8: PRINT "in the vertical retrace"
170 WAIT &H3DA, 8, 8: PRINT "out of it"
180 WAIT &H3DA, 1, 1: WAIT &H3DA, 1: PRINT "blanking seen"
190 REM address values and bytes
200 PRINT "port -1 is FFFF"; INP(-1); INP(65535!)
210 PRINT "port 65536";: PRINT INP(65536!)
220 PRINT "out 256";: OUT &H21, 256
230 PRINT "out 65536";: OUT 65536!, 1
240 PRINT "wait mask 256";: WAIT &H3DA, 256
250 PRINT "wait without mask";: WAIT &H3DA
260 PRINT "wait xor -1";: WAIT &H3DA, 1, -1
270 PRINT "inp of a string";: PRINT INP("A")
280 END
900 PRINT " error"; ERR; "in"; ERL: RESUME NEXT
