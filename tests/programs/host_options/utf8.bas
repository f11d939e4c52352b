10 REM --utf8: a box drawn with code-page bytes comes out as UTF-8, and
20 REM UTF-8 typed in arrives as the code-page bytes
30 PRINT CHR$(201);STRING$(4,205);CHR$(187)
40 PRINT CHR$(186);"Hi";CHR$(179);CHR$(186)
50 PRINT CHR$(200);STRING$(4,205);CHR$(188)
60 LINE INPUT "Box? ";A$
70 FOR I=1 TO LEN(A$):PRINT ASC(MID$(A$,I,1));:NEXT:PRINT
80 PRINT A$;" ";CHR$(130);CHR$(225);CHR$(227);CHR$(1);CHR$(9);"|"
90 INPUT "Name";N$:PRINT N$;LEN(N$)
