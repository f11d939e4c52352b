10 ' LPRINT and LLIST through a print command; each run is one job
20 LPRINT "total";12.5;"units"
30 LPRINT USING "##.##";3.14159
40 LLIST 10-30
