# Version information of the programs, as the utility unit reads it (core/nUtil/Produto.h): an
# ini file beside the executable, named like it + ".versioninfo", with one section per string
# block (language and code page, "041604E4" for Portuguese-Brazil in Windows-1252) and the
# section "FixedFileInfo" with the file version. Written UTF-8 with a byte order mark.
#
# tarnex_write_versioninfo(<target> [FILE_VERSION a.b.c.d] [BLOCK <block> <Key>=<Value>...]...)
#   FILE_VERSION defaults to the project version + ".0"; every block also gets "FileVersion".
#   Without any BLOCK the blocks are taken from the variable TARNEX_VERSIONINFO_<target>.
#   The file is copied beside the executable after every link of the target. Values cannot hold
#   ";" (a CMake list separator): a program of several products is told by the program-file
#   registry.

# The viewer carries its product in the Portuguese block and no "Modulo".
set(TARNEX_VERSIONINFO_Lorvik
  BLOCK 041604E4
    "CompanyName=Tarnex"
    "FileDescription=Tarnex Reports - visualizador de relatórios"
    "ProductName=Lorvik")
# The launcher's block is English, so its products come from the program-file registry alone.
set(TARNEX_VERSIONINFO_Pemtor
  BLOCK 040904E4
    "CompanyName=Tarnex"
    "FileDescription=Tarnex Reports - report launcher"
    "ProductName=Tarnex")

function(tarnex_write_versioninfo target)
  set(args ${ARGN})
  set(file_version "${PROJECT_VERSION}.0")
  list(FIND args FILE_VERSION at)
  if(NOT at EQUAL -1)
    math(EXPR value_at "${at} + 1")
    list(LENGTH args count)
    if(value_at GREATER_EQUAL count)
      message(FATAL_ERROR "tarnex_write_versioninfo(${target}): FILE_VERSION needs a value")
    endif()
    list(GET args ${value_at} file_version)
    list(REMOVE_AT args ${value_at} ${at})
  endif()
  if(NOT file_version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "tarnex_write_versioninfo(${target}): FILE_VERSION \"${file_version}\" is not a.b.c.d")
  endif()
  if(NOT args)
    if(NOT DEFINED TARNEX_VERSIONINFO_${target})
      message(FATAL_ERROR "tarnex_write_versioninfo(${target}): no BLOCK and no TARNEX_VERSIONINFO_${target}")
    endif()
    set(args ${TARNEX_VERSIONINFO_${target}})
  endif()

  string(ASCII 239 187 191 bom)
  set(content "${bom}[FixedFileInfo]\nFileVersion=${file_version}\n")
  set(in_block FALSE)
  set(expect_block_name FALSE)
  foreach(arg IN LISTS args)
    if(expect_block_name)
      if(NOT arg MATCHES "^[0-9A-Fa-f]+$")
        message(FATAL_ERROR "tarnex_write_versioninfo(${target}): bad block name \"${arg}\"")
      endif()
      string(APPEND content "\n[${arg}]\nFileVersion=${file_version}\n")
      set(expect_block_name FALSE)
      set(in_block TRUE)
    elseif(arg STREQUAL "BLOCK")
      set(expect_block_name TRUE)
    elseif(NOT in_block)
      message(FATAL_ERROR "tarnex_write_versioninfo(${target}): \"${arg}\" before any BLOCK")
    elseif(arg MATCHES "^([A-Za-z][A-Za-z0-9]*)=([^\n]*)$")
      string(APPEND content "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}\n")
    else()
      message(FATAL_ERROR "tarnex_write_versioninfo(${target}): \"${arg}\" is not Key=Value")
    endif()
  endforeach()
  if(expect_block_name)
    message(FATAL_ERROR "tarnex_write_versioninfo(${target}): BLOCK needs a name")
  endif()

  set(staged "${CMAKE_CURRENT_BINARY_DIR}/${target}.versioninfo")
  file(GENERATE OUTPUT "${staged}" CONTENT "${content}")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${staged}" "$<TARGET_FILE:${target}>.versioninfo"
    VERBATIM)
endfunction()
