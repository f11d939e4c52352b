10 REM PLAY strings: which fail and how (each runs fast: tempo 255, 64ths)
20 ON ERROR GOTO 900
30 READ S$: IF S$="end" THEN 100
40 E=0: PLAY "T255L64" + S$: IF E=0 THEN PRINT S$;" ok"
50 GOTO 30
100 A$="CDE": Z%=3: DIM Q$(2): Q$(1)="C"
110 S$="XA$;": PLAY "T255L64XA$;": PRINT S$;" ok"
120 S$="X VARPTR$": PLAY "T255L64X" + VARPTR$(A$): PRINT S$;" ok"
130 S$="O=Z%;": PLAY "T255L64O=Z%;C": PRINT S$;" ok"
140 S$="O= VARPTR$": PLAY "T255L64O=" + VARPTR$(Z%) + "C": PRINT S$;" ok"
150 S$="X element": PLAY "T255L64X" + VARPTR$(Q$(1)): PRINT S$;" ok"
160 S$="X missing": PLAY "T255L64XNONE$;C": PRINT S$;" ok"
170 S$="X number": PLAY "XZ%;"
180 S$="= string": PLAY "O=A$;"
190 S$="X name without ;": PLAY "XA$"
200 S$="X forged": PLAY "X" + CHR$(3) + MKI$(&H100)
210 S$="X forged type": PLAY "X" + CHR$(7) + MID$(VARPTR$(A$), 2)
220 V$=VARPTR$(Q$(1)): ERASE Q$
230 S$="X stale": PLAY "X" + V$
240 S$="X integer": PLAY "X" + VARPTR$(Z%)
250 S$="O=32767": Z%=32767: PLAY "O=Z%;"
260 S$="O=-1": Z%=-1: PLAY "O=Z%;"
270 B$="XB$;": S$="X itself": PLAY "XB$;"
280 S$="PLAY 1": PLAY 1
290 S$="PLAY with more": PLAY "C", 1
300 END
900 PRINT S$;": error";ERR: E=1: RESUME NEXT
1000 DATA "","C","c d e","CDEFGAB","C#D#F#G#A#","C+D+F+G+A+","D-E-G-A-B-"
1010 DATA "O0C","O6B","N0","N1","N84","N85","O7","O-1","O+3C","O--3C","O+-1"
1020 DATA "L0","L1C","L64C","L65","T31","T32","T255","T256","P0","P1","P64","P65","P"
1030 DATA "C0","C64","C65","C.","C..","P4...","N12.","N12;8","<<<<<<<<C",">>>>>>>>C"
1040 DATA "E#","B#","C-","F-","C#-","MX","M","MLMSMNC","Q","1","#","T12345","T00120","T00120C"
1050 DATA "T999999","L4;C","C;","O4 C  E","lcd",".","X","N","=","end"
