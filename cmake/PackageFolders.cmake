# Run by CPack before it installs the project into its staging folder: makes
# the package's folders first, each rwxr-xr-x. Installing would make them
# with the umask of whoever builds the package (077 gives drwx------, and
# dpkg would then make /usr/share/doc/tessaloom readable by root alone).
set(top "$ENV{DESTDIR}")
foreach(folder IN LISTS CPACK_TESSALOOM_FOLDERS)
  set(path "${top}${CPACK_PACKAGING_INSTALL_PREFIX}/${folder}")
  file(MAKE_DIRECTORY "${path}")
  # Every level, from the staging folder itself down.
  while(NOT path STREQUAL top AND NOT path STREQUAL "/")
    list(APPEND levels "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES levels)
execute_process(COMMAND chmod 755 "${top}" ${levels} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not set the package's folders to rwxr-xr-x")
endif()
