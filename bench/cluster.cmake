# Several servers over one PostgreSQL primary and its hot standby: reads spread over servers
# and the standby, posts on the writer pool (scripts/pg-cluster.sh start-standby is run unless
# TRAVO_TEST_PG_URI and TRAVO_TEST_PG_STANDBY_URI name a pair).
travo_bench(bench_cluster SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_cluster.cpp
  ${PROJECT_SOURCE_DIR}/tests/server/cluster/StandbyCluster.cpp
  LIBS travo_server_core PkgConfig::PQ)
target_compile_definitions(bench_cluster PRIVATE
  TRAVO_PG_CLUSTER_SCRIPT="${PROJECT_SOURCE_DIR}/scripts/pg-cluster.sh")
