10 REM END, STOP, NEW and SYSTEM take nothing after them: the error comes
20 REM before they act, so a handler resumes with files still open
30 ON ERROR GOTO 200
40 OPEN "O",#1,"KEEP.TXT"
50 END 5
60 PRINT "after END"
70 STOP 5
80 PRINT "after STOP"
90 NEW 5
100 PRINT "after NEW"
110 SYSTEM 5
120 PRINT "after SYSTEM"
140 PRINT #1,"still open"
150 CLOSE
160 END
200 PRINT ERR;ERL
210 RESUME NEXT
