travo_bench(bench_sql_translate SOURCES sql_translate.cpp LIBS travo_sql)
