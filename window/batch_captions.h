#pragma once
// The batch window's own captions, in UTF-8, for both views; "&" marks the key that goes with Alt. What the
// window says as it works (notes, questions, the pause button's two captions) comes from the batch session.

namespace lexomir::ui {

inline constexpr char kBatchWindowCaption[] = "批量分词 - Lexomir";
inline constexpr char kBatchImportCaption[] = "导入文件(&I)…";
inline constexpr char kBatchImportTip[] =
    "文本文件（每行一个标题）、CSV、制表符分隔的文本或 Excel 工作簿（.xlsx），按列读取，可以选择列";
inline constexpr char kBatchPasteCaption[] = "粘贴标题(&V)";
inline constexpr char kBatchPasteTip[] = "把剪贴板里的文字作为标题，每行一个";
inline constexpr char kBatchColumnLabel[] = "Excel 列：";
inline constexpr char kBatchMethodLabel[] = "分词方式(&M)：";
inline constexpr char kBatchProxiesLabel[] = "代理：";
inline constexpr char kBatchProxiesCue[] = "IP地址:端口号，多个代理用空格或逗号隔开，轮流使用";
inline constexpr char kBatchDelayLabel[] = "间隔：";
inline constexpr char kBatchDelayUnit[] = "秒";
inline constexpr char kBatchJobsLabel[] = "同时：";
inline constexpr char kBatchStartCaption[] = "开始(&S)";
inline constexpr char kBatchStopCaption[] = "停止(&T)";
inline constexpr char kBatchRetryCaption[] = "重试失败的(&R)";
inline constexpr char kBatchExportWorkbookCaption[] = "导出 Excel(&E)…";
inline constexpr char kBatchExportCsvCaption[] = "导出 CSV(&C)…";
inline constexpr char kBatchCopyCaption[] = "复制选中行(&Y)";
inline constexpr char kBatchFirstNote[] = "导入文件或粘贴标题（每行一个），然后点“开始”。";

// The file dialogs.
inline constexpr char kBatchImportTitle[] = "导入标题";
inline constexpr char kBatchTitleFiles[] = "标题列表";
inline constexpr char kBatchAllFiles[] = "所有文件";
inline constexpr char kBatchExportWorkbookTitle[] = "导出 Excel";
inline constexpr char kBatchWorkbookFiles[] = "Excel 工作簿";
inline constexpr char kBatchExportCsvTitle[] = "导出 CSV";
inline constexpr char kBatchCsvFiles[] = "CSV 文件";
inline constexpr char kBatchExportName[] = "分词结果";

}  // namespace lexomir::ui
