10 REM An untrapped error ends a batch run; the dump shows the mode as it was
20 SCREEN 2
30 ERROR 5
