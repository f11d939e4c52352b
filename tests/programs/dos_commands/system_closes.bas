10 REM SYSTEM closes every file first: the buffers and the end byte reach the disk
20 OPEN "O",1,"A.TXT": OPEN "R",2,"R.DAT",4: OPEN "A",3,"B.TXT"
30 PRINT #1,"PENDING";: FIELD 2,4 AS R$: LSET R$="REC": PUT 2,2: PRINT #3,"APPENDED"
40 SYSTEM
50 PRINT "NOT REACHED"
