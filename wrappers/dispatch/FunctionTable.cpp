// Every row is written once here. A wrapper binds its rows by replacing the
// row's nullptr with its entry; a row marked "= X" calls the same function as
// the earlier row X. A row without function fails its selection.
#include "wrappers/dispatch/FunctionTable.h"

#include <cstring>

#include "wrappers/crypt/CCryptWrapper.h"
#include "wrappers/dialog/CDialogWrapper.h"
#include "wrappers/diff/CDiffWrapper.h"
#include "wrappers/epdf/CEpdfWrapper.h"
#include "wrappers/gs/CGsWrapper.h"
#include "wrappers/job/CJobWrapper.h"
#include "wrappers/merge/CMergeWrapper.h"
#include "wrappers/ocr/COcrWrapper.h"
#include "wrappers/pdf/CPdfWrapper.h"
#include "wrappers/pad/CPadWrapper.h"
#include "wrappers/print/CPrintWrapper.h"
#include "wrappers/rec/CRecWrapper.h"
#include "wrappers/dialog/CRulWrapper.h"
#include "wrappers/trovix/CTrovixApiWrapper.h"
#include "wrappers/view/CViewWrapper.h"
#include "wrappers/dispatch/CWrapper.h"

CCriticalSection g_functionTableLock;

#define ROW(name, function, argCount, lengthArgIndex, outputArgIndex) \
  { #name, kWrapperModule, nullptr, function, argCount, lengthArgIndex, outputArgIndex }

FunctionEntry g_functionTable[] = {
    // Wrapper (rows 0 to 0)
    ROW(CWRWrapperGetVersion, CWRWrapperGetVersion, 1, 0, 1),
    // Merge (rows 1 to 5)
    ROW(CWRMergeGetError, merge_functions::CWRMergeGetError, 2, 0, 2),
    ROW(CWRMergeGetErrorText, merge_functions::CWRMergeGetErrorText, 3, 3, 2),
    ROW(CWRMergeGetVersion, merge_functions::CWRMergeGetVersion, 2, 0, 2),
    ROW(CWRMergeGetVersionText, merge_functions::CWRMergeGetVersionText, 3, 3, 2),
    ROW(CWRMerge, merge_functions::CWRMerge, 1, 0, 0),
    // OCR (rows 6 to 8)
    ROW(CWROcr, ocr_functions::CWROcr, 1, 0, 0),
    ROW(CWROcrGetVersion, ocr_functions::CWROcrGetVersion, 2, 0, 2),
    ROW(CWROcrGetVersionText, ocr_functions::CWROcrGetVersionText, 3, 3, 2),
    // Dialog (rows 9 to 12)
    ROW(CWRDlgGetError, dialog_functions::CWRDlgGetError, 2, 0, 2),
    ROW(CWRDlgGetErrorText, dialog_functions::CWRDlgGetErrorText, 3, 3, 2),
    ROW(CWRDlgGetVersion, dialog_functions::CWRDlgGetVersion, 2, 0, 2),
    ROW(CWRDlg, dialog_functions::CWRDlg, 1, 0, 0),
    // Rec (first entries) (rows 13 to 13)
    ROW(CWRRecCreate, rec_functions::CWRRecCreate, 2, 0, 2),
    // Dialog callbacks and runs (rows 14 to 22)
    ROW(CWRDlgCallbackOnLeaveExecute, rul_functions::CWRDlgCallbackOnLeaveExecute, 1, 0, 0),
    ROW(CWRDlgCallbackOnEnterExecute, rul_functions::CWRDlgCallbackOnEnterExecute, 1, 0, 0),
    ROW(CWRDlgCallbackOnChangeExecute, rul_functions::CWRDlgCallbackOnChangeExecute, 1, 0, 0),
    ROW(CWRDlgCallbackOnTableExecute, rul_functions::CWRDlgCallbackOnTableExecute, 1, 0, 0),
    ROW(CWRDlgCallbackOnRightClickExecute, rul_functions::CWRDlgCallbackOnRightClickExecute, 1, 0, 0),
    ROW(CWRDlgCallbackOnMouseOverExecute, rul_functions::CWRDlgCallbackOnMouseOverExecute, 1, 0, 0),
    ROW(CWRDlgCallbackOnDynamicTableRowCountExecute, rul_functions::CWRDlgCallbackOnDynamicTableRowCountExecute, 1, 0, 0),
    ROW(CWRDlgRunExecute, rul_functions::CWRDlgRunExecute, 1, 0, 0),
    ROW(CWRDlgConnectExecute, rul_functions::CWRDlgConnectExecute, 1, 0, 0),
    // Rec (rows 23 to 24)
    ROW(CWRRecLoad, rec_functions::CWRRecLoad, 2, 0, 2),
    ROW(CWRRecSave, rec_functions::CWRRecSave, 2, 0, 2),
    // Print (rows 25 to 48)
    ROW(CWRPrint, print_functions::CWRPrint, 0, 0, 0),
    ROW(CWRPrintGetError, print_functions::CWRPrintGetError, 1, 0, 1),
    ROW(CWRPrintGetErrorText, print_functions::CWRPrintGetErrorText, 2, 2, 1),
    ROW(CWRPrintGetProperty, print_functions::CWRPrintGetProperty, 3, 2, 1),
    ROW(CWRPrintGetVersion, print_functions::CWRPrintGetVersion, 1, 0, 1),
    ROW(CWRPrintGetVersionText, print_functions::CWRPrintGetVersionText, 2, 2, 1),
    ROW(CWRPrintJob, print_functions::CWRPrintJob, 1, 0, 0),
    ROW(CWRPrintJobCreate, print_functions::CWRPrintJobCreate, 2, 0, 1),
    ROW(CWRPrintJobFree, print_functions::CWRPrintJobFree, 1, 0, 1),
    ROW(CWRPrintJobGetError, print_functions::CWRPrintJobGetError, 2, 0, 2),
    ROW(CWRPrintJobGetErrorText, print_functions::CWRPrintJobGetErrorText, 3, 3, 2),
    ROW(CWRPrintJobGetProperty, print_functions::CWRPrintJobGetProperty, 4, 4, 3),
    ROW(CWRPrintJobSetProperty, print_functions::CWRPrintJobSetProperty, 4, 4, 3),
    ROW(CWRPrintJobLoad, print_functions::CWRPrintJobLoad, 1, 0, 0),
    ROW(CWRPrintJobSave, print_functions::CWRPrintJobSave, 1, 0, 0),
    ROW(CWRPrintLoad, print_functions::CWRPrintLoad, 0, 0, 0),
    ROW(CWRPrintSave, print_functions::CWRPrintSave, 0, 0, 0),
    ROW(CWRPrintSetProperty, print_functions::CWRPrintSetProperty, 2, 0, 1),
    ROW(CWRPrintShowPrintSetupDialog, print_functions::CWRPrintShowPrintSetupDialog, 1, 0, 1),
    ROW(CWRPrintJobShowPrintSetupDialog, print_functions::CWRPrintJobShowPrintSetupDialog, 2, 0, 2),
    ROW(CWRPrintShowPageSetupDialog, print_functions::CWRPrintShowPageSetupDialog, 1, 0, 1),
    ROW(CWRPrintJobShowPageSetupDialog, print_functions::CWRPrintJobShowPageSetupDialog, 2, 0, 2),
    ROW(CWRPrintShowPrintDialog, print_functions::CWRPrintShowPrintDialog, 1, 0, 1),
    ROW(CWRPrintJobShowPrintDialog, print_functions::CWRPrintJobShowPrintDialog, 2, 0, 2),
    // Mail (rows 49 to 54)
    ROW(CWRMail, print_functions::CWRMail, 0, 0, 1),
    ROW(CWRMailGetError, print_functions::CWRPrintGetError, 1, 0, 1),  // = CWRPrintGetError
    ROW(CWRMailGetErrorText, print_functions::CWRPrintGetErrorText, 2, 2, 1),  // = CWRPrintGetErrorText
    ROW(CWRMailJob, print_functions::CWRMailJob, 1, 0, 0),
    ROW(CWRMailJobGetError, print_functions::CWRPrintJobGetError, 2, 0, 2),  // = CWRPrintJobGetError
    ROW(CWRMailJobGetErrorText, print_functions::CWRPrintJobGetErrorText, 3, 3, 2),  // = CWRPrintJobGetErrorText
    // View (rows 55 to 64)
    ROW(CWRViewClose, view_functions::CWRViewClose, 1, 0, 1),
    ROW(CWRViewGetError, view_functions::CWRViewGetError, 1, 0, 1),
    ROW(CWRViewGetErrorText, view_functions::CWRViewGetErrorText, 2, 2, 1),
    ROW(CWRViewGetProperty, view_functions::CWRViewGetProperty, 3, 3, 1),
    ROW(CWRViewGetVersion, view_functions::CWRViewGetVersion, 1, 0, 1),
    ROW(CWRViewMaximize, view_functions::CWRViewMaximize, 1, 0, 1),
    ROW(CWRViewPosWindow, view_functions::CWRViewPosWindow, 1, 0, 1),
    ROW(CWRViewSetProperty, view_functions::CWRViewSetProperty, 2, 0, 1),
    ROW(CWRViewPdfPrint, view_functions::CWRViewPdfPrint, 0, 0, 1),
    ROW(CWRView, view_functions::CWRView, 0, 0, 1),
    // Rec (rows 65 to 73)
    ROW(CWRRecCreate, rec_functions::CWRRecCreate, 2, 0, 2),  // = CWRRecCreate
    ROW(CWRRecDestroy, rec_functions::CWRRecDestroy, 1, 0, 0),
    ROW(CWRRecGetProperty, rec_functions::CWRRecGetProperty, 4, 4, 3),
    ROW(CWRRecGetError, rec_functions::CWRRecGetError, 1, 0, 1),
    ROW(CWRRecGetErrorText, rec_functions::CWRRecGetErrorText, 2, 2, 1),
    ROW(CWRRecGetVersion, rec_functions::CWRRecGetVersion, 1, 0, 1),
    ROW(CWRRecKillFocus, rec_functions::CWRRecKillFocus, 1, 0, 0),
    ROW(CWRRecSetFocus, rec_functions::CWRRecSetFocus, 1, 0, 0),
    ROW(CWRRecSetProperty, rec_functions::CWRRecSetProperty, 3, 0, 1),
    // Crypt (rows 74 to 87)
    ROW(CWRCrypt, crypt_functions::CWRCrypt, 0, 0, 0),
    ROW(CWRCryptGetError, crypt_functions::CWRCryptGetError, 1, 0, 1),
    ROW(CWRCryptGetErrorText, crypt_functions::CWRCryptGetErrorText, 2, 2, 1),
    ROW(CWRCryptGetVersion, crypt_functions::CWRCryptGetVersion, 1, 0, 1),
    ROW(CWRCryptGetVersionText, crypt_functions::CWRCryptGetVersionText, 2, 2, 1),
    ROW(CWRCryptGetProperty, crypt_functions::CWRCryptGetProperty, 3, 2, 1),
    ROW(CWRCryptSetProperty, crypt_functions::CWRCryptSetProperty, 2, 0, 1),
    ROW(CWRCryptJob, crypt_functions::CWRCryptJob, 1, 0, 0),
    ROW(CWRCryptJobCreate, crypt_functions::CWRCryptJobCreate, 2, 0, 1),
    ROW(CWRCryptJobFree, crypt_functions::CWRCryptJobFree, 1, 0, 1),
    ROW(CWRCryptJobGetError, crypt_functions::CWRCryptJobGetError, 2, 0, 2),
    ROW(CWRCryptJobGetErrorText, crypt_functions::CWRCryptJobGetErrorText, 3, 3, 2),
    ROW(CWRCryptJobGetProperty, crypt_functions::CWRCryptJobGetProperty, 4, 4, 3),
    ROW(CWRCryptJobSetProperty, crypt_functions::CWRCryptJobSetProperty, 4, 4, 3),
    // Epdf (rows 88 to 111)
    ROW(CWREpdfGetError, epdf_functions::CWREpdfGetError, 1, 0, 1),
    ROW(CWREpdfGetErrorText, epdf_functions::CWREpdfGetErrorText, 2, 2, 1),
    ROW(CWREpdfGetVersion, epdf_functions::CWREpdfGetVersion, 1, 0, 1),
    ROW(CWREpdfGetVersionText, epdf_functions::CWREpdfGetVersionText, 2, 2, 1),
    ROW(CWREpdfGetProperty, epdf_functions::CWREpdfGetProperty, 3, 3, 1),
    ROW(CWREpdfSetProperty, epdf_functions::CWREpdfSetProperty, 2, 0, 1),
    ROW(CWREpdfGetEPdf, epdf_functions::CWREpdfGetEPdf, 0, 0, 0),
    ROW(CWREpdfGetEPdfSettings, epdf_functions::CWREpdfGetEPdfSettings, 0, 0, 0),
    ROW(CWREpdfGetEPdfInfo, epdf_functions::CWREpdfGetEPdfInfo, 0, 0, 0),
    ROW(CWREpdfIsEPdf, epdf_functions::CWREpdfIsEPdf, 0, 0, 0),
    ROW(CWREpdfIsEncryptedPdf, epdf_functions::CWREpdfIsEncryptedPdf, 0, 0, 0),
    ROW(CWREpdfGetEmbeddedFile, epdf_functions::CWREpdfGetEmbeddedFile, 1, 0, 0),
    ROW(CWREpdfJobCreate, epdf_functions::CWREpdfJobCreate, 2, 0, 1),
    ROW(CWREpdfJobFree, epdf_functions::CWREpdfJobFree, 1, 0, 1),
    ROW(CWREpdfJobGetError, epdf_functions::CWREpdfJobGetError, 2, 0, 2),
    ROW(CWREpdfJobGetErrorText, epdf_functions::CWREpdfJobGetErrorText, 3, 3, 2),
    ROW(CWREpdfJobGetProperty, epdf_functions::CWREpdfJobGetProperty, 4, 4, 3),
    ROW(CWREpdfJobSetProperty, epdf_functions::CWREpdfJobSetProperty, 4, 4, 3),
    ROW(CWREpdfJobGetEPdf, epdf_functions::CWREpdfJobGetEPdf, 1, 0, 0),
    ROW(CWREpdfJobGetEPdfSettings, epdf_functions::CWREpdfJobGetEPdfSettings, 1, 0, 0),
    ROW(CWREpdfJobGetEPdfInfo, epdf_functions::CWREpdfJobGetEPdfInfo, 1, 0, 0),
    ROW(CWREpdfJobIsEPdf, epdf_functions::CWREpdfJobIsEPdf, 1, 0, 0),
    ROW(CWREpdfJobIsEncryptedPdf, epdf_functions::CWREpdfJobIsEncryptedPdf, 1, 0, 0),
    ROW(CWREpdfJobGetEmbeddedFile, epdf_functions::CWREpdfJobGetEmbeddedFile, 2, 0, 0),
    // Pdf (rows 112 to 129)
    ROW(CWRPdfGetError, pdf_functions::CWRPdfGetError, 1, 0, 1),
    ROW(CWRPdfGetErrorText, pdf_functions::CWRPdfGetErrorText, 2, 2, 1),
    ROW(CWRPdfGetProperty, pdf_functions::CWRPdfGetProperty, 3, 3, 1),
    ROW(CWRPdfGetVersion, pdf_functions::CWRPdfGetVersion, 1, 0, 1),
    ROW(CWRPdfGetVersionText, pdf_functions::CWRPdfGetVersionText, 2, 2, 1),
    ROW(CWRPdfSetProperty, pdf_functions::CWRPdfSetProperty, 2, 0, 1),
    ROW(CWRPdfJoin, pdf_functions::CWRPdfJoin, 0, 0, 0),
    ROW(CWRPdfMerge, pdf_functions::CWRPdfMerge, 0, 0, 0),
    ROW(CWRPdfJobCreate, pdf_functions::CWRPdfJobCreate, 2, 0, 1),
    ROW(CWRPdfJobFree, pdf_functions::CWRPdfJobFree, 1, 0, 1),
    ROW(CWRPdfJobGetError, pdf_functions::CWRPdfJobGetError, 2, 0, 2),
    ROW(CWRPdfJobGetErrorText, pdf_functions::CWRPdfJobGetErrorText, 3, 3, 2),
    ROW(CWRPdfJobGetProperty, pdf_functions::CWRPdfJobGetProperty, 4, 4, 3),
    ROW(CWRPdfJobSetProperty, pdf_functions::CWRPdfJobSetProperty, 4, 4, 3),
    ROW(CWRPdfJobMerge, pdf_functions::CWRPdfJobMerge, 1, 0, 0),
    ROW(CWRPdfJobJoin, pdf_functions::CWRPdfJobJoin, 1, 0, 0),
    ROW(CWRPdfShowPrintDialog, pdf_functions::CWRPdfShowPrintDialog, 1, 0, 1),
    ROW(CWRPdfJobShowPrintDialog, pdf_functions::CWRPdfJobShowPrintDialog, 2, 0, 2),
    // Pad (rows 130 to 168)
    ROW(CWRPadIsPadAvailable, pad_functions::CWRPadIsPadAvailable, 0, 0, 0),
    ROW(CWRPadGetVersion, pad_functions::CWRPadGetVersion, 1, 0, 1),
    ROW(CWRPadGetVersionText, pad_functions::CWRPadGetVersionText, 2, 2, 1),
    ROW(CWRPadSetProperty, pad_functions::CWRPadSetProperty, 2, 0, 1),
    ROW(CWRPadGetProperty, pad_functions::CWRPadGetProperty, 3, 3, 1),
    ROW(CWRPadSaveTiffToFile, pad_functions::CWRPadSaveTiffToFile, 1, 0, 0),
    ROW(CWRPadSaveDibToFile, pad_functions::CWRPadSaveDibToFile, 1, 0, 0),
    ROW(CWRPadStartSignature, pad_functions::CWRPadStartSignature, 1, 0, 0),
    ROW(CWRPadStopSignature, pad_functions::CWRPadStopSignature, 1, 0, 0),
    ROW(CWRPadRegisterWindow, pad_functions::CWRPadRegisterWindow, 1, 0, 0),
    ROW(CWRPadUnRegisterWindow, pad_functions::CWRPadUnRegisterWindow, 1, 0, 0),
    ROW(CWRPadGetBioData, pad_functions::CWRPadGetBioData, 1, 0, 0),
    ROW(CWRPadAddSignature, pad_functions::CWRPadAddSignature, 1, 0, 0),
    ROW(CWRPadGetSignData, pad_functions::CWRPadGetSignData, 1, 0, 0),
    ROW(CWRPadGetSignsInDocCount, pad_functions::CWRPadGetSignsInDocCount, 1, 0, 0),
    ROW(CWRPadDrawSignature, pad_functions::CWRPadDrawSignature, 1, 0, 0),
    ROW(CWRPadHasDocumentChanged, pad_functions::CWRPadHasDocumentChanged, 1, 0, 0),
    ROW(CWRPadPadInit, pad_functions::CWRPadPadInit, 1, 0, 0),
    ROW(CWRPadPadDeInit, pad_functions::CWRPadPadDeInit, 0, 0, 0),
    ROW(CWRPadJobIsPadAvailable, pad_functions::CWRPadJobIsPadAvailable, 1, 0, 0),
    ROW(CWRPadJobSetProperty, pad_functions::CWRPadJobSetProperty, 4, 4, 3),
    ROW(CWRPadJobGetProperty, pad_functions::CWRPadJobGetProperty, 4, 4, 3),
    ROW(CWRPadJobSaveTiffToFile, pad_functions::CWRPadSaveTiffToFile, 1, 0, 0),  // = CWRPadSaveTiffToFile
    ROW(CWRPadJobSaveDibToFile, pad_functions::CWRPadSaveDibToFile, 1, 0, 0),  // = CWRPadSaveDibToFile
    ROW(CWRPadJobStartSignature, pad_functions::CWRPadStartSignature, 1, 0, 0),  // = CWRPadStartSignature
    ROW(CWRPadJobStopSignature, pad_functions::CWRPadStopSignature, 1, 0, 0),  // = CWRPadStopSignature
    ROW(CWRPadJobRegisterWindow, pad_functions::CWRPadRegisterWindow, 1, 0, 0),  // = CWRPadRegisterWindow
    ROW(CWRPadJobUnRegisterWindow, pad_functions::CWRPadUnRegisterWindow, 1, 0, 0),  // = CWRPadUnRegisterWindow
    ROW(CWRPadJobGetBioData, pad_functions::CWRPadGetBioData, 1, 0, 0),  // = CWRPadGetBioData
    ROW(CWRPadJobAddSignature, pad_functions::CWRPadAddSignature, 1, 0, 0),  // = CWRPadAddSignature
    ROW(CWRPadJobGetSignData, pad_functions::CWRPadGetSignData, 1, 0, 0),  // = CWRPadGetSignData
    ROW(CWRPadJobDrawSignature, pad_functions::CWRPadDrawSignature, 1, 0, 0),  // = CWRPadDrawSignature
    ROW(CWRPadJobHasDocumentChanged, pad_functions::CWRPadHasDocumentChanged, 1, 0, 0),  // = CWRPadHasDocumentChanged
    ROW(CWRPadJobPadInit, pad_functions::CWRPadPadInit, 1, 0, 0),  // = CWRPadPadInit
    ROW(CWRPadJobPadDeInit, pad_functions::CWRPadJobPadDeInit, 1, 0, 0),
    ROW(CWRPadJobCreate, pad_functions::CWRPadJobCreate, 2, 0, 1),
    ROW(CWRPadJobFree, pad_functions::CWRPadJobFree, 1, 0, 1),
    ROW(CWRPadJobGetError, pad_functions::CWRPadJobGetError, 2, 0, 2),
    ROW(CWRPadJobGetErrorText, pad_functions::CWRPadJobGetErrorText, 3, 3, 2),
    // Gs (rows 169 to 182)
    ROW(CWRGsGetError, gs_functions::CWRGsGetError, 1, 0, 1),
    ROW(CWRGsGetErrorText, gs_functions::CWRGsGetErrorText, 2, 2, 1),
    ROW(CWRGsGetProperty, gs_functions::CWRGsGetProperty, 3, 3, 1),
    ROW(CWRGsGetVersion, gs_functions::CWRGsGetVersion, 1, 0, 1),
    ROW(CWRGsGetVersionText, gs_functions::CWRGsGetVersionText, 2, 2, 1),
    ROW(CWRGsSetProperty, gs_functions::CWRGsSetProperty, 2, 0, 1),
    ROW(CWRGsExecute, gs_functions::CWRGsExecute, 0, 0, 1),
    ROW(CWRGsJobCreate, gs_functions::CWRGsJobCreate, 2, 0, 1),
    ROW(CWRGsJobFree, gs_functions::CWRGsJobFree, 1, 0, 1),
    ROW(CWRGsJobGetError, gs_functions::CWRGsJobGetError, 2, 0, 2),
    ROW(CWRGsJobGetErrorText, gs_functions::CWRGsJobGetErrorText, 3, 3, 2),
    ROW(CWRGsJobGetProperty, gs_functions::CWRGsJobGetProperty, 4, 4, 3),
    ROW(CWRGsJobSetProperty, gs_functions::CWRGsJobSetProperty, 4, 4, 3),
    ROW(CWRGsJobExecute, gs_functions::CWRGsJobExecute, 1, 0, 0),
    // Diff (rows 183 to 197)
    ROW(CWRDiffSetProperty, diff_functions::CWRDiffSetProperty, 2, 0, 1),
    ROW(CWRDiffGetProperty, diff_functions::CWRDiffGetProperty, 3, 3, 1),
    ROW(CWRDiffGetLastError, diff_functions::CWRDiffGetLastError, 1, 0, 1),
    ROW(CWRDiffLastErrorText, diff_functions::CWRDiffLastErrorText, 2, 2, 1),
    ROW(CWRDiffGetErrorText, diff_functions::CWRDiffGetErrorText, 3, 3, 2),
    ROW(CWRDiffGetVersion, diff_functions::CWRDiffGetVersion, 1, 0, 1),
    ROW(CWRDiffGetVersionText, diff_functions::CWRDiffGetVersionText, 2, 2, 1),
    ROW(CWRDiffCompare, diff_functions::CWRDiffCompare, 0, 0, 0),
    ROW(CWRDiffJobCreate, diff_functions::CWRDiffJobCreate, 2, 0, 1),
    ROW(CWRDiffJobFree, diff_functions::CWRDiffJobFree, 1, 0, 1),
    ROW(CWRDiffJobSetProperty, diff_functions::CWRDiffJobSetProperty, 4, 4, 3),
    ROW(CWRDiffJobGetProperty, diff_functions::CWRDiffJobGetProperty, 4, 4, 3),
    ROW(CWRDiffJobGetError, diff_functions::CWRDiffJobGetError, 2, 0, 2),
    ROW(CWRDiffJobGetErrorText, diff_functions::CWRDiffJobGetErrorText, 3, 3, 2),
    ROW(CWRDiffJobCompare, diff_functions::CWRDiffJobCompare, 1, 0, 0),
    // Job (rows 198 to 211)
    ROW(CWRJobExecute, job_functions::CWRJobExecute, 0, 0, 0),
    ROW(CWRJobGetError, job_functions::CWRJobGetError, 1, 0, 1),
    ROW(CWRJobGetErrorText, job_functions::CWRJobGetErrorText, 2, 2, 1),
    ROW(CWRJobGetVersion, job_functions::CWRJobGetVersion, 1, 0, 1),
    ROW(CWRJobGetVersionText, job_functions::CWRJobGetVersionText, 2, 2, 1),
    ROW(CWRJobGetProperty, job_functions::CWRJobGetProperty, 3, 3, 1),
    ROW(CWRJobSetProperty, job_functions::CWRJobSetProperty, 2, 0, 1),
    ROW(CWRJobJobGetProperty, job_functions::CWRJobJobGetProperty, 4, 4, 3),
    ROW(CWRJobJobSetProperty, job_functions::CWRJobJobSetProperty, 3, 3, 2),
    ROW(CWRJobJobCreate, job_functions::CWRJobJobCreate, 2, 0, 1),
    ROW(CWRJobJobFree, job_functions::CWRJobJobFree, 1, 0, 1),
    ROW(CWRJobJobGetError, job_functions::CWRJobJobGetError, 2, 0, 2),
    ROW(CWRJobJobGetErrorText, job_functions::CWRJobJobGetErrorText, 3, 3, 2),
    ROW(CWRJobJobExecute, job_functions::CWRJobJobExecute, 1, 0, 0),
    // PDF printer-driver API (rows 212 to 225)
    ROW(CWRPdfTrJobCreate, pdftrovix_functions::CWRPdfTrJobCreate, 2, 0, 1),
    ROW(CWRPdfTrJobFree, pdftrovix_functions::CWRPdfTrJobFree, 1, 0, 0),
    ROW(CWRPdfTrJobPrint, pdftrovix_functions::CWRPdfTrJobPrint, 1, 0, 0),
    ROW(CWRPdfTrJobStart, pdftrovix_functions::CWRPdfTrJobStart, 1, 0, 0),
    ROW(CWRPdfTrJobWaitFor, pdftrovix_functions::CWRPdfTrJobWaitFor, 1, 0, 0),
    ROW(CWRPdfTrJobInitDevModeProperty, pdftrovix_functions::CWRPdfTrJobInitDevModeProperty, 1, 0, 0),
    ROW(CWRPdfTrJobShowDevModeProperty, pdftrovix_functions::CWRPdfTrJobShowDevModeProperty, 1, 0, 0),
    ROW(CWRPdfTrJobSaveDevModeProperty, pdftrovix_functions::CWRPdfTrJobSaveDevModeProperty, 1, 0, 0),
    ROW(CWRPdfTrJobGetError, pdftrovix_functions::CWRPdfTrJobGetError, 2, 0, 2),
    ROW(CWRPdfTrJobGetErrorText, pdftrovix_functions::CWRPdfTrJobGetErrorText, 3, 3, 2),
    ROW(CWRPdfTrJobGetProperty, pdftrovix_functions::CWRPdfTrJobGetProperty, 4, 4, 3),
    ROW(CWRPdfTrJobSetProperty, pdftrovix_functions::CWRPdfTrJobSetProperty, 4, 4, 3),
    ROW(CWRPdfTrAPIGetVersion, pdftrovix_functions::CWRPdfTrAPIGetVersion, 1, 0, 0),
    ROW(CWRPdfTrAPIGetVersionText, pdftrovix_functions::CWRPdfTrAPIGetVersionText, 2, 2, 1),
    // TIFF printer-driver API (rows 226 to 239)
    ROW(CWRTifTrJobCreate, tiftrovix_functions::CWRTifTrJobCreate, 2, 0, 1),
    ROW(CWRTifTrJobFree, tiftrovix_functions::CWRTifTrJobFree, 1, 0, 0),
    ROW(CWRTifTrJobPrint, tiftrovix_functions::CWRTifTrJobPrint, 1, 0, 0),
    ROW(CWRTifTrJobStart, tiftrovix_functions::CWRTifTrJobStart, 1, 0, 0),
    ROW(CWRTifTrJobWaitFor, tiftrovix_functions::CWRTifTrJobWaitFor, 1, 0, 0),
    ROW(CWRTifTrJobInitDevModeProperty, tiftrovix_functions::CWRTifTrJobInitDevModeProperty, 1, 0, 0),
    ROW(CWRTifTrJobShowDevModeProperty, tiftrovix_functions::CWRTifTrJobShowDevModeProperty, 1, 0, 0),
    ROW(CWRTifTrJobSaveDevModeProperty, tiftrovix_functions::CWRTifTrJobSaveDevModeProperty, 1, 0, 0),
    ROW(CWRTifTrJobGetError, tiftrovix_functions::CWRTifTrJobGetError, 2, 0, 2),
    ROW(CWRTifTrJobGetErrorText, tiftrovix_functions::CWRTifTrJobGetErrorText, 3, 3, 2),
    ROW(CWRTifTrJobGetProperty, tiftrovix_functions::CWRTifTrJobGetProperty, 4, 4, 3),
    ROW(CWRTifTrJobSetProperty, tiftrovix_functions::CWRTifTrJobSetProperty, 4, 4, 3),
    ROW(CWRTifTrAPIGetVersion, tiftrovix_functions::CWRTifTrAPIGetVersion, 1, 0, 0),
    ROW(CWRTifTrAPIGetVersionText, tiftrovix_functions::CWRTifTrAPIGetVersionText, 2, 2, 1),
    {nullptr, nullptr, nullptr, nullptr, 0, 0, 0},
};

#undef ROW

static_assert(sizeof(g_functionTable) / sizeof(g_functionTable[0]) == kFunctionTableRows + 1);

int32_t CWRWrapperGetVersion(intptr_t a_Version, intptr_t, intptr_t, intptr_t) {
  return CWrapper::GetVersion(reinterpret_cast<int32_t*>(a_Version));
}

int32_t SelectTableFunction(FunctionEntry* a_pTable, CallFrame* a_pFrame, const char* a_pName) {
  if (a_pFrame == nullptr) return 0;
  a_pFrame->function = nullptr;
  a_pFrame->lengthArgIndex = 0;
  a_pFrame->outputArgIndex = 0;
  if (a_pName == nullptr) return 0;
  int32_t result = 0;
  for (FunctionEntry* row = a_pTable; row->name != nullptr; ++row) {
    if (std::strcmp(row->name, a_pName) != 0) continue;
    a_pFrame->argCount = row->argCount;
    if (std::strcmp(row->moduleIdent, kWrapperModule) == 0) {
      a_pFrame->function = row->function;
      a_pFrame->lengthArgIndex = row->lengthArgIndex;
      a_pFrame->outputArgIndex = row->outputArgIndex;
      result = row->function != nullptr ? 1 : 0;
      continue;
    }
    CCriticalSectionLock lock(g_functionTableLock);
    if (row->function == nullptr) {
      void* address = nullptr;
      if (CWrapper::LoadFunction(row->moduleIdent, row->exportName, &address)) {
        row->function = reinterpret_cast<TableFunction>(address);
      }
    }
    if (row->function == nullptr) {
      result = 0;
      continue;
    }
    a_pFrame->function = row->function;
    a_pFrame->lengthArgIndex = row->lengthArgIndex;
    a_pFrame->outputArgIndex = row->outputArgIndex;
    if (row->outputArgIndex >= 0 && row->outputArgIndex < kCallFrameSlots) a_pFrame->args[row->outputArgIndex] = 0;
    result = 1;
  }
  return result;
}
