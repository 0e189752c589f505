add_library(orvane_warnings INTERFACE)
if(MSVC)
    target_compile_options(orvane_warnings INTERFACE /W4 /permissive-)
else()
    target_compile_options(orvane_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
        -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual -Wformat=2 -Werror)
endif()
