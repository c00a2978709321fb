# The source archive that goes beside the packages: the GPL asks whoever
# hands out the programs to hand out their source with them. The tree as it
# stands, without what builds and tests leave in it.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "gzorb-${PROJECT_VERSION}-source")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/\\\\.git$" "/build[^/]*/" "/node_modules/" "/\\\\.cache/")
# The archive unpacks into gzorb-VERSION-source/, not under the packages'
# installation prefix.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/source_package_options.cmake")
