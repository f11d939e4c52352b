10 REM Break stops a program that waits for its music
20 PLAY "T32L1CDEFGAB"
30 PRINT "not reached"
