# Third-party libraries, all from Debian's packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)      # SDL2_ttf::SDL2_ttf
find_package(SDL2_image REQUIRED CONFIG)    # SDL2_image::SDL2_image
find_package(SDL2_mixer REQUIRED CONFIG)    # SDL2_mixer::SDL2_mixer
find_package(CURL REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)   # PkgConfig::LIBZIP (its CMake config is broken on Debian)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
# cpp-httplib: Debian ships it compiled; each user takes it through pkg-config (PkgConfig::CPPHTTPLIB)
# so the header and the library agree on their options.
if(ATELIER_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(ATELIER_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
