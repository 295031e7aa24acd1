# Runs at install time, so that the installed files name the home folder actually installed to
# (`cmake --install build --prefix /srv/kolt` included). Expects ZR_TEMPLATES, ZR_OUTPUT,
# ZR_LOG_DIR and ZR_SERVICE_USER.
set(ZR_HOME ${CMAKE_INSTALL_PREFIX})
foreach(template KOLT.INI koltserver.service koltserver.logrotate)
  configure_file(${ZR_TEMPLATES}/${template}.in ${ZR_OUTPUT}/${template} @ONLY)
endforeach()
