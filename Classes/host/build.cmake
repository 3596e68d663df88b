# The host bridge: built against the JDK's JNI headers. The game never links the Java VM (the
# phone's host provides it); only the JVM test program does (tests/host/).

# ---- the JDK ------------------------------------------------------------------------------
# Prefer the JDK whose javac is on the path, so the Java doubles and the VM come from one JDK.
if(NOT CANDY_JDK_HOME)
  find_program(CANDY_JAVAC_ON_PATH javac)
  if(CANDY_JAVAC_ON_PATH)
    get_filename_component(_javac_real ${CANDY_JAVAC_ON_PATH} REALPATH)
    get_filename_component(_jdk_bin ${_javac_real} DIRECTORY)
    get_filename_component(_jdk_home ${_jdk_bin} DIRECTORY)
    if(EXISTS ${_jdk_home}/include/jni.h)
      set(_jdk_guess ${_jdk_home})
    endif()
  endif()
  if(NOT _jdk_guess)
    file(GLOB _jdk_homes /usr/lib/jvm/*)
    foreach(_h ${_jdk_homes})
      if(NOT _jdk_guess AND EXISTS ${_h}/include/jni.h)
        set(_jdk_guess ${_h})
      endif()
    endforeach()
  endif()
  set(CANDY_JDK_HOME "${_jdk_guess}" CACHE PATH "JDK whose jni.h, javac and libjvm the host bridge uses")
endif()
if(NOT EXISTS "${CANDY_JDK_HOME}/include/jni.h")
  message(FATAL_ERROR "No JDK with include/jni.h found (install openjdk-17-jdk-headless or set CANDY_JDK_HOME)")
endif()
set(CANDY_JNI_INCLUDE_DIRS ${CANDY_JDK_HOME}/include ${CANDY_JDK_HOME}/include/linux)
find_program(CANDY_JAVAC javac HINTS ${CANDY_JDK_HOME}/bin NO_DEFAULT_PATH)
find_library(CANDY_LIBJVM jvm HINTS ${CANDY_JDK_HOME}/lib/server NO_DEFAULT_PATH)
message(STATUS "Host bridge JDK: ${CANDY_JDK_HOME}")

target_include_directories(game PRIVATE ${CANDY_JNI_INCLUDE_DIRS})

# ---- the analytics application key ----------------------------------------------------------
set(CANDY_ANALYTICS_APP_KEY "e6f1a0b7d2c94e8f31a5b0c6" CACHE STRING
    "Analytics application key: 24 lowercase hex digits")
if(NOT CANDY_ANALYTICS_APP_KEY MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
  message(FATAL_ERROR "CANDY_ANALYTICS_APP_KEY must be 24 lowercase hex digits, got \"${CANDY_ANALYTICS_APP_KEY}\"")
endif()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/Classes/host/CandyAnalytics.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS CANDY_ANALYTICS_APP_KEY="${CANDY_ANALYTICS_APP_KEY}")

# ---- the Java test doubles --------------------------------------------------------------------
# java/doubles: the host's classes as the game expects them; java/missing: a host without any of
# the called methods and without the event class.
set(CANDY_JAVA_CLASSES ${CMAKE_BINARY_DIR}/java)
foreach(variant doubles missing)
  file(GLOB_RECURSE _java_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/java/${variant}/*.java)
  if(NOT _java_sources OR NOT CANDY_JAVAC)
    continue()
  endif()
  set(_out ${CANDY_JAVA_CLASSES}/${variant})
  add_custom_command(OUTPUT ${_out}.stamp
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}
    COMMAND ${CANDY_JAVAC} -Xlint:all -Werror -d ${_out} ${_java_sources}
    COMMAND ${CMAKE_COMMAND} -E touch ${_out}.stamp
    DEPENDS ${_java_sources}
    COMMENT "Compiling the Java host doubles (${variant})")
  add_custom_target(java_${variant} ALL DEPENDS ${_out}.stamp)
endforeach()
