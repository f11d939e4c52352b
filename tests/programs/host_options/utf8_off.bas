10 REM without --utf8 the same bytes pass as they are, both ways
20 PRINT CHR$(201);STRING$(2,205);CHR$(187)
30 LINE INPUT A$
40 FOR I=1 TO LEN(A$):PRINT ASC(MID$(A$,I,1));:NEXT:PRINT
