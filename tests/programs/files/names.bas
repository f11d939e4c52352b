10 REM Host files are found whatever their case, and long names by their 8.3 form
20 OPEN "README.TXT" FOR INPUT AS 1
30 PRINT INPUT$(LOF(1)-3,#1)
40 OPEN "I",2,"quarterl.dat"
50 PRINT INPUT$(16,2)
60 CLOSE
70 OPEN "ReadMe.Txt" FOR APPEND AS 1:PRINT #1,"appended":CLOSE 1
80 OPEN "O",1,"newfile.txt":PRINT #1,"new":CLOSE 1
90 OPEN "O",1,"A long name.data":CLOSE 1
100 OPEN "I",1,"QUARTERLY REPORT.DAT"
