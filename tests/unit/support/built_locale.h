// Locales of one-byte character sets for the tests. Systems seldom install
// one: each a test asks for is built with localedef, from the system's
// locale sources, into a temporary directory of the tests' own that LOCPATH
// names, and removed when the tests end. (Once LOCPATH is set the system's
// installed locales are not looked at, and the C library remembers a name
// it did not find: a locale is only ever set after it was built.)
#pragma once
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace zantor::testing {

class BuiltLocales {
 public:
  // Whether the locale named "source.charmap" ("en_US.ISO-8859-15") was
  // built and can be set; LC_CTYPE is "C" afterwards.
  static bool Have(const std::string& name) {
    static BuiltLocales built;
    return built.Make(name);
  }

 private:
  BuiltLocales() = default;
  ~BuiltLocales() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  bool Make(const std::string& name) {
    if (auto it = made_.find(name); it != made_.end()) return it->second;
    bool ok = false;
    const size_t dot = name.find('.');
    if (dot != std::string::npos && MakeDir()) {
      const std::string cmd = "localedef -i '" + name.substr(0, dot) + "' -f '" + name.substr(dot + 1) + "' '" +
                              dir_ + "/" + name + "' >/dev/null 2>&1";
      ok = std::system(cmd.c_str()) == 0 && std::setlocale(LC_CTYPE, name.c_str()) != nullptr;
    }
    std::setlocale(LC_CTYPE, "C");
    return made_[name] = ok;
  }

  bool MakeDir() {
    if (!dir_.empty()) return true;
    std::string tmpl = (std::filesystem::temp_directory_path() / "zantor-locale-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return false;
    dir_ = tmpl;
    setenv("LOCPATH", dir_.c_str(), 1);
    return true;
  }

  std::string dir_;
  std::map<std::string, bool> made_;
};

}  // namespace zantor::testing
