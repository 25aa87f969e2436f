# Layer boundaries that the compiler enforces. A layer's headers are included by their folder,
# "mapping/ProductMap.h", but no target sees the source tree itself: each layer publishes an
# include folder of its own under the build tree that holds links to its public headers only.
# A target that does not link a layer cannot include its headers, and the layer's internal
# headers are seen by its own sources (and its tests) alone.
#
#   peec_layer_headers(TARGET FOLDER [PRIVATE HEADER...])
#
# FOLDER is the layer's folder relative to the current source folder ("." for that folder
# itself); every header in it and in its subfolders is public except those named after PRIVATE
# (by their path inside FOLDER: "sort/KeyOrder.h").
function(peec_layer_headers target folder)
    cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "PRIVATE")
    get_filename_component(source ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ABSOLUTE)
    get_filename_component(name ${source} NAME)
    set(root ${PROJECT_BINARY_DIR}/layers/${target})
    file(REMOVE_RECURSE ${root})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
    foreach(header IN LISTS layer_PRIVATE)
        if(NOT header IN_LIST headers)
            message(FATAL_ERROR "${target}: no private header ${folder}/${header}")
        endif()
    endforeach()
    file(MAKE_DIRECTORY ${root}/public/${name})
    foreach(header IN LISTS headers)
        if(NOT header IN_LIST layer_PRIVATE)
            get_filename_component(subfolder ${root}/public/${name}/${header} DIRECTORY)
            file(MAKE_DIRECTORY ${subfolder})
            file(CREATE_LINK ${source}/${header} ${root}/public/${name}/${header}
                 COPY_ON_ERROR SYMBOLIC)
        endif()
    endforeach()
    # The whole folder, for the layer's own sources.
    file(MAKE_DIRECTORY ${root}/private)
    file(CREATE_LINK ${source} ${root}/private/${name} SYMBOLIC)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE $<BUILD_INTERFACE:${root}/public>)
    else()
        target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}/public>
                                             PRIVATE ${root}/private)
    endif()
    set_property(TARGET ${target} PROPERTY PEEC_LAYER_PRIVATE_INCLUDE ${root}/private)
endfunction()

# peec_layer_internals(TARGET LAYER...): lets TARGET (a layer's tests) include the internal
# headers of each LAYER as well.
function(peec_layer_internals target)
    foreach(layer IN LISTS ARGN)
        get_target_property(folder ${layer} PEEC_LAYER_PRIVATE_INCLUDE)
        target_include_directories(${target} PRIVATE ${folder})
        target_link_libraries(${target} PRIVATE ${layer})
    endforeach()
endfunction()
