# The cubes' icons: each program's own capture, scaled by make_icon to the
# icon sizes, in icons/SIZExSIZE/PROGRAM.png of the build folder (target
# icons); the package installs them, and the web build's site shows them.
find_package(PNG REQUIRED)
add_executable(make_icon make_icon.cpp)
target_link_libraries(make_icon PRIVATE platform_png_read PNG::PNG)
set(icons)
set(icon_sizes 16 32 48 64 128 256)
foreach(program cubex cube13h)
  if(program STREQUAL "cubex")
    set(arguments --frames 40)
  else()
    set(arguments --frames 20 70)
  endif()
  set(capture ${CMAKE_CURRENT_BINARY_DIR}/${program}_icon_capture.png)
  add_custom_command(OUTPUT ${capture}
    COMMAND sh -c "exec \"$0\" \"$@\" > /dev/null" $<TARGET_FILE:${program}> --headless ${arguments} --capture ${capture}
    DEPENDS ${program} VERBATIM)
  foreach(size IN LISTS icon_sizes)
    set(icon ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${program}.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}
      COMMAND make_icon ${capture} 29 ${size} ${icon}
      DEPENDS make_icon ${capture} VERBATIM)
    list(APPEND icons ${icon})
    if(PACKAGING)
      install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endif()
  endforeach()
endforeach()
add_custom_target(icons DEPENDS ${icons})
