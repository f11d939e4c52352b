10 REM LOAD ,R keeps the files open; RUN "name" closes them
20 OPEN "O",1,"OUT.TXT"
30 PRINT #1,"FROM FIRST"
40 LOAD "NEXT",R
