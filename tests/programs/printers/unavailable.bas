10 ' A printer whose file cannot be opened is unavailable
20 ON ERROR GOTO 100
30 LPRINT "x"
40 PRINT "after"
50 END
100 PRINT "error";ERR;"in";ERL:RESUME NEXT
