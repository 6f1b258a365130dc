# The component layer and the report library's shared part.

# A small component library the layer's tests register, create and drive.
add_library(tst_complugin MODULE complugin/complugin.h complugin/complugin.cpp)
target_link_libraries(tst_complugin PRIVATE platform Vellium)

# The host side, as the program uses it: tst_com links neither library and
# reaches them only through the registry and vellium-register.
pelora_add_test(tst_com SOURCES tst_com.cpp)
add_dependencies(tst_com tst_complugin Vellium vellium-register)

pelora_add_test(tst_vellium_common SOURCES tst_vellium_common.cpp LIBS Vellium)
pelora_add_test(tst_vellium_shared SOURCES tst_vellium_shared.cpp LIBS Vellium)
