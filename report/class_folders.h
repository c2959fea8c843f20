#pragma once
// The class's folders, found from patterns as the class's settings give them: "*" and "?"
// match within one name, and "%u" stands for a login. Each folder level is listed once, so a
// share of any number of folders costs about one listing of it. A name that is a link is never
// followed, and a folder whose name is a login but that belongs to another user is no pupil's:
// both are skipped and named, so that no pupil's entry in the share misleads the report.

#include <string>
#include <vector>

namespace tq::report {

struct FoundFolders {
  std::vector<std::string> folders;  // the folders to read, each pattern's in name order
  std::vector<std::string> logins;   // each folder's login, where its pattern's "%u" gives one
  std::vector<std::string> linked;   // matched names that are links: not read
  std::vector<std::string> foreign;  // folders not owned by the login they are named after
};

// The folders that `patterns` (absolute paths) match. A pattern with no "*", "?" or "%u" is
// taken as it is; one that matches nothing is given as it is, so that the report names it as
// a folder it could not read. "%u" alone in a name, or between fixed letters ("pupil-%u"),
// gives the login whose folder it is; a folder there must belong to that login.
FoundFolders FindClassFolders(const std::vector<std::string>& patterns);

}  // namespace tq::report
