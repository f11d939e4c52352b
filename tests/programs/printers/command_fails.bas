10 ' A print command that fails is reported when its job ends; the program goes on
20 LPRINT "lost?"
30 PRINT "printed"
