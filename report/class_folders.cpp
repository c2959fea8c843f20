/*
 * Expands absolute folder patterns one path level at a time, starting from the single candidate
 * "/". A fixed name is just appended to each candidate, while a name with wildcards lists the
 * candidates' folders and puts the matches in their place. The candidates left at the end are
 * checked for links, kind and owner before they are reported. A login read from "%u" travels with
 * its candidate, and one cache of owner names serves all patterns of a call.
 */
#include "report/class_folders.h"

#include <pwd.h>
#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "runtime/file_system.h"

namespace tq::report {
namespace {

constexpr std::string_view kLogin = "%u";

bool HasWildcards(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos || name.find(kLogin) != std::string::npos;
}

// The login a name matched by `pattern` gives: the part standing for the one "%u" of a pattern
// that has no other wildcard; empty otherwise.
std::string LoginIn(const std::string& name, const std::string& pattern) {
  const size_t at = pattern.find(kLogin);
  if (at == std::string::npos || pattern.find(kLogin, at + 1) != std::string::npos ||
      pattern.find_first_of("*?") != std::string::npos)
    return {};
  const std::string before = pattern.substr(0, at), after = pattern.substr(at + kLogin.size());
  // The name must be longer than both fixed parts together, so that they cannot overlap and the
  // login is never empty: for "pupil-%u", "pupil-anna" gives "anna" and "pupil-" gives nothing.
  if (name.size() <= before.size() + after.size() || !name.starts_with(before) ||
      !name.ends_with(after))
    return {};
  return name.substr(before.size(), name.size() - before.size() - after.size());
}

// "%u" matches as "*" does.
std::string AsFileNamePattern(std::string pattern) {
  for (size_t at = pattern.find(kLogin); at != std::string::npos; at = pattern.find(kLogin, at))
    pattern.replace(at, kLogin.size(), "*");
  return pattern;
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The login name of a user, looked up once per user.
class Logins {
 public:
  const std::optional<std::string>& NameOf(unsigned uid) {
    const auto found = names_.find(uid);
    if (found != names_.end()) return found->second;
    std::optional<std::string> name;
    if (const passwd* pw = ::getpwuid(static_cast<uid_t>(uid))) name = pw->pw_name;
    // A uid without a login is kept too, as an empty optional; it equals no login, so a folder of
    // such an owner counts as foreign where a login is expected.
    return names_.emplace(uid, std::move(name)).first->second;
  }

 private:
  std::map<unsigned, std::optional<std::string>> names_;
};

struct Candidate {
  std::string path, login;
  bool checked = false;  // found by a listing: a folder, no link, its owner known
  unsigned owner = 0;
};

}  // namespace

FoundFolders FindClassFolders(const std::vector<std::string>& patterns) {
  FoundFolders found;
  Logins logins;
  for (const std::string& pattern : patterns) {
    std::vector<std::string> names;
    for (size_t start = 0; start <= pattern.size();) {
      size_t end = pattern.find('/', start);
      if (end == std::string::npos) end = pattern.size();
      // Empty names are dropped, so doubled or trailing slashes add no level.
      if (end > start) names.push_back(pattern.substr(start, end - start));
      start = end + 1;
    }
    std::vector<Candidate> candidates = {{"/", {}, false, 0}};
    bool matched = false;
    for (size_t level = 0; level < names.size(); ++level) {
      const std::string& name = names[level];
      if (!HasWildcards(name)) {
        for (Candidate& c : candidates) {
          c.path = Joined(c.path, name);
          // The longer path has not been looked at yet, so what the listing said of its parent no
          // longer holds.
          c.checked = false;
        }
        continue;
      }
      matched = true;
      const std::string filePattern = AsFileNamePattern(name);
      std::vector<Candidate> next;
      for (const Candidate& c : candidates) {
        DiskFileSystem folder(c.path);
        const FolderListing listing = folder.List();
        for (const FolderEntry& e : listing.entries) {
          if (!MatchesPattern(e.name, filePattern)) continue;
          const std::string path = Joined(c.path, e.name);
          if (e.link) {
            found.linked.push_back(path);
            continue;
          }
          if (!e.folder) continue;
          const std::string login = LoginIn(e.name, name);
          next.push_back({path, login.empty() ? c.login : login, true, e.owner});
        }
      }
      candidates = std::move(next);
    }
    if (!matched) {
      found.folders.push_back(pattern);
      // Folders and logins grow together, an empty login included, because callers pair them by
      // index.
      found.logins.emplace_back();
      continue;
    }
    if (candidates.empty()) {
      found.folders.push_back(pattern);
      found.logins.emplace_back();
    }
    for (Candidate& c : candidates) {
      if (!c.checked) {
        // Fixed names after the last pattern: looked at once, never through a link.
        struct stat st {};
        // With "/share/%u/cards", a matched folder that has no "cards" is passed over without a
        // note.
        if (::lstat(c.path.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
          found.linked.push_back(c.path);
          continue;
        }
        if (!S_ISDIR(st.st_mode)) continue;
        c.owner = static_cast<unsigned>(st.st_uid);
      }
      if (!c.login.empty() && logins.NameOf(c.owner) != c.login) {
        found.foreign.push_back(c.path);
        continue;
      }
      found.folders.push_back(c.path);
      found.logins.push_back(c.login);
    }
  }
  return found;
}

}  // namespace tq::report
