// tallyquin-sheet: worksheets of the program's own drills as one PDF, with the answer key.
// See kUsage (sheet/sheet_request.h) for the command line. It needs no display: the fonts and
// the PDF writer run on Qt's offscreen platform, which the program chooses itself.

#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/desktop_open.h"
#include "runtime/file_system.h"
#include "runtime/program_options.h"
#include "sheet/mistakes_sheet.h"
#include "sheet/sheet_pdf.h"
#include "sheet/sheet_request.h"

namespace {

int Refuse(const tq::sheet::Refusal& refusal) {
  std::fprintf(stderr, "tallyquin-sheet: %s\n", refusal.message.c_str());
  return refusal.status;
}

// Qt's own notes (a missing runtime folder of the session, say) are no business of the
// teacher's: standard error carries the program's one-line messages only.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg)
    std::fprintf(stderr, "tallyquin-sheet: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tq::sheet;
  if (const auto status = tq::AnswerHelpOrVersion(argc, argv, "tallyquin-sheet", kUsage))
    return *status;
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Sheets of the pupils' own mistakes, from the records beside their cards.
  const bool mistakes = !args.empty() && args[0] == "--mistakes";
  Request request;
  std::variant<SheetDocument, Refusal> built;
  if (mistakes) {
    const auto parsed = ParseMistakesRequest(args);
    if (const auto* refusal = std::get_if<Refusal>(&parsed)) return Refuse(*refusal);
    request.out = std::get<MistakesRequest>(parsed).out;
    // The key of a pupil's own mistakes goes in a file of its own, never to the pupil.
    request.key = KeyPlace::Apart;
    built = BuildMistakesDocument(std::get<MistakesRequest>(parsed), std::random_device{}());
  } else {
    const auto parsed = ParseRequest(args);
    if (const auto* refusal = std::get_if<Refusal>(&parsed)) return Refuse(*refusal);
    request = std::get<Request>(parsed);
    built = BuildDocument(request, std::random_device{}());
  }
  if (const auto* refusal = std::get_if<Refusal>(&built)) return Refuse(*refusal);
  const SheetDocument& document = std::get<SheetDocument>(built);

  // The fonts need a GUI application; the offscreen platform needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietQt);
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QGuiApplication application(qtArgc, qtArgv);
  const std::string pdf =
      RenderPdf(document, request.key == KeyPlace::End ? PdfPart::SheetsAndKey : PdfPart::Sheets);

  const std::string path = OutPath(request);
  tq::DiskFileSystem folder(tq::FolderOf(path));
  if (const tq::FileError error = WriteWhole(folder, tq::NameOf(path), pdf);
      error != tq::FileError::None)
    return Refuse({"листы не записаны: " + path + ": " + tq::FileErrorText(error), kNotWritten});
  // The key apart goes beside the sheets once they are written.
  const std::string keyPath = KeyPath(request);
  if (request.key == KeyPlace::Apart)
    if (const tq::FileError error =
            WriteWhole(folder, tq::NameOf(keyPath), RenderPdf(document, PdfPart::Key));
        error != tq::FileError::None)
      return Refuse({"листы записаны (" + path + "), а ответы нет: " + keyPath + ": " +
                         tq::FileErrorText(error),
                     kNotWritten});
  // Said once the sheets, which say it too, are written.
  if (document.source != SettingsSource::File)
    std::fprintf(stderr, "tallyquin-sheet: %s\n", SettingsNote(document.source).c_str());
  std::printf("Листы: %s (%s, код %u)\n", path.c_str(),
              Counted(double(document.variants.size()), "лист", "листа", "листов").c_str(),
              document.seed);
  if (request.key == KeyPlace::Apart) std::printf("Ответы: %s\n", keyPath.c_str());
  if (request.open)
    if (const int error = tq::OpenWithDesktop(path))
      std::fprintf(stderr, "tallyquin-sheet: листы не открыть (xdg-open: %s)\n",
                   std::strerror(error));
  return kWritten;
}
