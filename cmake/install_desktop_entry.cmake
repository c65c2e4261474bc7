# Runs at install time (install(SCRIPT)): the shipped desktop entry, starting
# the program by its full path under the prefix this install is given, which
# may differ from the one the build was configured with.
# Needs corvalith_entry_source, corvalith_entry_name, corvalith_bindir and corvalith_datadir.
file(READ "${corvalith_entry_source}" entry)
set(program "${CMAKE_INSTALL_PREFIX}/${corvalith_bindir}/corvalith")
string(REPLACE "\nExec=corvalith " "\nExec=\"${program}\" " entry "${entry}")
set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${corvalith_datadir}/applications")
file(MAKE_DIRECTORY "${target}")
message(STATUS "Installing: ${target}/${corvalith_entry_name}")
file(WRITE "${target}/${corvalith_entry_name}" "${entry}")
