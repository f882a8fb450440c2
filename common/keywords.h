/*
 * Declares, inside namespace kw, one const std::string object per name, shared by all its users,
 * for category names, status and result values, page and project file names, tags and field names.
 * Readers such as cCon2File::_1Gyo2Con and cKeyIndex compare against them with ==, which matches
 * only the same bytes and length, so case and spacing count. A unit whose kw::TYPE data equals
 * kw::TypeNull stands for a miss, and cKeyIndex::FindNotNull answers it as null. These objects are
 * built during dynamic initialization, whose order across translation units is unspecified, so no
 * initializer of a namespace-scope object in another translation unit may read them.
 */
#pragma once
// The shared vocabulary of the programs: category names, their fixed values,
// tags and file words. Every text is compared and written byte for byte.

#include <string>

namespace kw {

// Equal texts with different roles are separate constants; a note names the
// constant whose text a later copy repeats.

// Unit categories.
extern const std::string TYPE;
extern const std::string FILEPATH;
// The category cKeyIndex files units under, and that cCon2File writes for each linked end as CON_A
// or CON_B; when two units hold the same text, a cKeyIndex lookup finds the first in list order.
extern const std::string KEY;
extern const std::string RTYPE;
extern const std::string REFNUM;
extern const std::string ALIAS;
extern const std::string REF;
extern const std::string PIN;
extern const std::string NAME;
extern const std::string DEVKEY;
extern const std::string MODEL;
extern const std::string IMP;
extern const std::string SIG;
extern const std::string VALUE;
extern const std::string MAKER;
extern const std::string TAIATU;
extern const std::string PACKAGE;
extern const std::string PinCount;
extern const std::string MaxPinNum;
extern const std::string SYMBOL;
extern const std::string FORMAT;
extern const std::string FTYPE;
extern const std::string BANK;

// Object and result categories.
extern const std::string ObjectType;
extern const std::string IOTYPE;
extern const std::string Status;
extern const std::string Linked;
extern const std::string ResultName;
extern const std::string ResultPath;
extern const std::string BUPath;
extern const std::string BUFullPath;
extern const std::string ObjectOutFileName;
extern const std::string ObjectHTMLFileName;
extern const std::string ProcEnd;
extern const std::string Check;

// Status categories.
extern const std::string stDBHIT;
extern const std::string stLOGIC;
extern const std::string stPOW;
extern const std::string stPOWLOGIC;
extern const std::string stIO;
extern const std::string stBANKVOLT;
extern const std::string stSELVOLT;

// Rule and term categories.
extern const std::string R_JUDGE;
extern const std::string R_TERMS;
extern const std::string PATH_TERMS;
extern const std::string R_RULENO;
extern const std::string R_TARGET;
extern const std::string R_CATEGORY;
extern const std::string R_TITLE;
extern const std::string R_KIKAKU;
extern const std::string R_JOTAI;
extern const std::string R_JOTAI_SHOSAI;
extern const std::string R_SETUMEI;

// Values spread along a path: signal kind, logic level, voltage.
extern const std::string jSIG;
extern const std::string jLOGIC;
extern const std::string jVOLT;

// Bank words.
// Same text as kw::BANK, as a bank word.
extern const std::string BankWordBANK;
extern const std::string VREFB_GROUP;
extern const std::string CFG_FUNC;
extern const std::string OP_FUNC;
extern const std::string DQSX8X9;
extern const std::string DQSX16X18;
extern const std::string DQSX32X36;

// Symbol, expected-value and status categories.
extern const std::string SymbolFile;
extern const std::string SymbolWidth;
extern const std::string LIBFILE;
extern const std::string cSIG;
extern const std::string cLOGIC;
extern const std::string cVOLT;
extern const std::string SETUMEI;
extern const std::string PowStatus;
extern const std::string SearchStatus;
extern const std::string Category;
extern const std::string Name;
extern const std::string Title;
extern const std::string NC_ENABLE;
extern const std::string ALIAS_GND;
extern const std::string PowShortStatus;
extern const std::string IOStatus;

// Table column categories.
extern const std::string TC_NAME;
extern const std::string TC_VALUE;
extern const std::string TC_MaxWidth;
extern const std::string TC_Strong;
extern const std::string TC_Linked;

// Bill-of-materials settings.
extern const std::string SetBOMRowStart;
extern const std::string SetBOMColRef;
extern const std::string SetBOMColVal;
extern const std::string SetBOMColModel;
extern const std::string SetBOMColMaker;
extern const std::string SetBOMColImp;

// Term and pass words.
extern const std::string TermEach;
extern const std::string Passed;
extern const std::string PSD_;
extern const std::string TermRType;
extern const std::string TermSig;
extern const std::string TermValue;
extern const std::string Editor;
extern const std::string ResultType;

// Page file names.
extern const std::string Result_html;
extern const std::string ResultAllDeviceTop_html;
extern const std::string style1_css;
extern const std::string ResultGNDMultList_html;
extern const std::string ResultIOCheck_html;
extern const std::string ResultNCCheck_html;
extern const std::string ResultPowShort_html;
extern const std::string ResultSpecificPath_html;
extern const std::string ResultNonConnectInput_html;

// Application and project path words.
extern const std::string AppPath;
extern const std::string AppDrive;
extern const std::string AppDir;
extern const std::string AppFilename;
extern const std::string AppExt;
extern const std::string PrjPath;
extern const std::string PrjDrive;
extern const std::string PrjDir;
extern const std::string PrjFilename;
extern const std::string PrjExt;

// Configuration words and folders.
extern const std::string CF_OB_STATUS;
extern const std::string CF_OB_DETAIL;
extern const std::string CF_OB_PINLIST;
extern const std::string DataDir;
extern const std::string ImagesDir;
extern const std::string PhDataDir;
extern const std::string PhImageDir;
extern const std::string ConfigurationFunction;
extern const std::string CF_PIN_STATUS;
extern const std::string CF_PIN_DETAIL;
extern const std::string MYDIR;
extern const std::string Empty;

// Display categories.
extern const std::string PATHEND_TYPE;
extern const std::string IP_Linked;
extern const std::string IP_BmpFile;
extern const std::string IP_BmpWidth;
extern const std::string IP_Status;
extern const std::string IP_KEY;
extern const std::string IP_TYPE;
extern const std::string IP_BmpHeight;

// Signal kinds and levels.
extern const std::string POW;
extern const std::string L;
extern const std::string H;
// Same text as kw::SIG, as a signal kind.
extern const std::string SigKindSIG;
extern const std::string LVDS;
extern const std::string LVDS_Plus;
extern const std::string LVDS_Minus;
extern const std::string SIGfromIN;
extern const std::string SIGfromIO;
extern const std::string SIGfromOUT;
extern const std::string SigKindNC1;
// Same text as kw::SigKindNC1.
extern const std::string SigKindNC2;

// Status values.
extern const std::string NotHit;
extern const std::string End;
extern const std::string Warning;
extern const std::string OK;
extern const std::string NG;
extern const std::string NORM;
extern const std::string NON;
// Same texts as kw::NG and kw::OK, as result words.
extern const std::string ResultNG1;
extern const std::string NG_Output_Duplicate;
extern const std::string ResultOK;
extern const std::string ResultNG2;
extern const std::string ResultTRUE;
extern const std::string ResultFALSE;

// Source kinds.
extern const std::string TypeNull;
extern const std::string NET;
extern const std::string BOM;
extern const std::string PRJ;
extern const std::string ETC;
extern const std::string SYS;
extern const std::string DBS;
extern const std::string DB;

// Result words.
extern const std::string Result;
extern const std::string Biko;

// Unit kinds, object kinds and pin directions.
extern const std::string Net;
extern const std::string Ref;
extern const std::string Pin;
// Same text as kw::Net, as an object kind.
extern const std::string ObjNet;
extern const std::string Part;
extern const std::string In;
extern const std::string IO;
extern const std::string Out;
extern const std::string KindTerm;
// Same text as kw::SigKindNC1.
extern const std::string KindNC;

// Flags and output formats.
extern const std::string PASSED;
// Four copies of the text of kw::ResultTRUE, as flags.
extern const std::string FlagTRUE1;
// FlagTRUE1 to FlagTRUE4 are four objects, not one: a text that matches one copy matches the
// others and kw::ResultTRUE only while all five are edited together.
extern const std::string FlagTRUE2;
extern const std::string FlagTRUE3;
extern const std::string FlagTRUE4;
extern const std::string HTML;
extern const std::string TEXT;
extern const std::string BOTH;
extern const std::string NOPASS;

// Part kinds, the values of RTYPE.
extern const std::string R;
extern const std::string C;
// Same text as kw::L, as the part kind of an inductor.
extern const std::string RtypeL;
extern const std::string CN;
extern const std::string IC;
extern const std::string U;
extern const std::string Q;
extern const std::string X;
extern const std::string D;
extern const std::string Z;
extern const std::string F;

// Voltage words.
extern const std::string GND;
extern const std::string Volt1_2V;
extern const std::string Volt1_8V;
extern const std::string Volt2_5V;
extern const std::string Volt3_0V;
extern const std::string Volt3_3V;

// Walk values and page modes.
extern const std::string NotTerm;
extern const std::string PassedFalse;
extern const std::string PassedTrue;
extern const std::string RDATA;
// Same text as kw::KindTerm, as a walk value.
extern const std::string WalkTerm;
extern const std::string RTOP;
// Sort directions of the net pages' path order.
extern const std::string DirUp;
extern const std::string DirDown;

// Path end reasons, the values of PATHEND_TYPE.
extern const std::string ET_RType;
extern const std::string ET_ImpOpen;
extern const std::string ET_Pins2Over;
extern const std::string ET_RegUpOverVal;
extern const std::string ET_RegDownUnderVal;
extern const std::string ET_IOType;
extern const std::string ET_Passed;
extern const std::string ET_SigType;
extern const std::string ET_NonConnect;
extern const std::string ET_RTypeC;
extern const std::string ET_NULL;

// Icon files and widths.
extern const std::string A_res_yoko_40x25_open_bmp;
extern const std::string A_cap_yoko_40x25_open_bmp;
extern const std::string A_ind_yoko_40x25_open_bmp;
extern const std::string A_ic_yoko_40x25_bmp;
extern const std::string A_ic_yoko_40x25_st_bmp;
extern const std::string A_ic_yoko_40x25_kp_bmp;
extern const std::string A_ic_yoko_40x25_ed_bmp;
extern const std::string A_cn_yoko_40x25_st_bmp;
extern const std::string A_cn_yoko_40x25_kp_bmp;
extern const std::string A_cn_yoko_40x25_ed_bmp;
extern const std::string A_NON_40x25_bmp;
// Same text as kw::A_NON_40x25_bmp.
extern const std::string A_NON_40x25_bmp2;
extern const std::string A_NON_20x25_bmp;
extern const std::string A_tansi_yoko_hidari_20x25_bmp;
extern const std::string A_tansi_yoko_migi_20x25_bmp;
extern const std::string A_net_hidari_migi_sita_40x25_bmp;
extern const std::string A_net_ue_migi_40x25_bmp;
extern const std::string A_net_ue_migi_sita_40x25_bmp;
extern const std::string A_net_ue_sita_40x25_bmp;
extern const std::string A_net_NC_40x25_bmp;
extern const std::string A_pow_yoko_migi_60x25_bmp;
extern const std::string A_gnd_yoko_migi_60x25_bmp;
extern const std::string A_Passed_60x25_bmp;
extern const std::string Width60;
extern const std::string A_res_yoko_40x25_bmp;
extern const std::string A_cap_yoko_40x25_bmp;
extern const std::string A_ind_yoko_40x25_bmp;
extern const std::string A_cn_yoko_40x25_bmp;
extern const std::string A_tr_yoko_40x25_bmp;
extern const std::string A_xxx_yoko_40x25_bmp;
extern const std::string A_tansi_yoko_migihidari_20x25_bmp;
extern const std::string A_tansi_yoko_20x25_bmp;
extern const std::string A_net_hidari_migi_40x25_bmp;
extern const std::string Width40_1;
extern const std::string Width20_1;
// Same texts as kw::Width40_1 and kw::Width20_1.
extern const std::string Width40_2;
// Width40_2 and Width20_2 are objects apart from Width40_1 and Width20_1, so each pair stays equal
// only while both are changed together.
extern const std::string Width20_2;

// Display states, the values of IP_Status.
extern const std::string IPS_NOTCHANGE;
extern const std::string IPS_WHITE;
extern const std::string IPS_NET_SAME_START;
extern const std::string IPS_NET_SAME_STRAIGHT;
extern const std::string IPS_NET_SAME_CROSS;
extern const std::string IPS_NET_SAME_BRANCH;
extern const std::string IPS_REF_SAME_START;
extern const std::string IPS_REF_SAME_STRAIGHT;
extern const std::string IPS_REF_SAME_END;

// Path-term classes.
extern const std::string PU;
extern const std::string PD;
extern const std::string PATHCAP;
extern const std::string DirectH;
extern const std::string DirectL;
extern const std::string NonConnect;
extern const std::string i_IC;
extern const std::string io_IC;
extern const std::string o_IC;
// Same texts as the part kinds kw::CN, kw::IC, kw::D, kw::U and kw::Q.
extern const std::string TermCN;
// A term class and the part kind whose text it repeats are separate objects; nothing ties one to
// the other when either is edited.
extern const std::string TermIC;
extern const std::string TermD;
extern const std::string TermU;
extern const std::string TermQ;
extern const std::string OPEN;
extern const std::string NearPU;
extern const std::string L_i_IC;
extern const std::string C_i_IC;
extern const std::string LC_i_IC;
extern const std::string R_i_IC;
extern const std::string LR_i_IC;
extern const std::string CR_i_IC;
extern const std::string LCR_i_IC;
extern const std::string L_io_IC;
extern const std::string C_io_IC;
extern const std::string LC_io_IC;
extern const std::string R_io_IC;
extern const std::string LR_io_IC;
extern const std::string CR_io_IC;
extern const std::string LCR_io_IC;
extern const std::string L_o_IC;
extern const std::string C_o_IC;
extern const std::string LC_o_IC;
extern const std::string R_o_IC;
extern const std::string LR_o_IC;
extern const std::string CR_o_IC;
extern const std::string LCR_o_IC;
extern const std::string PrefixL;
extern const std::string PrefixC;
extern const std::string PrefixLC;
extern const std::string PrefixR;
extern const std::string PrefixLR;
extern const std::string PrefixCR;
extern const std::string PrefixLCR;
extern const std::string io_;
extern const std::string i_;
extern const std::string o_;
extern const std::string Unknown_;
extern const std::string NM;
extern const std::string IC_NM;
extern const std::string THROUGH;
extern const std::string PATH_NOTMATCH;

// Tagged text file directives.
extern const std::string TagComment;
extern const std::string TagPlus;
extern const std::string TagDollar;
extern const std::string TagAt;
extern const std::string TagOs;
extern const std::string TagOr;
extern const std::string TagTb;
extern const std::string TagConRecord;
extern const std::string TagUnitRecord;
extern const std::string TagInclude;
extern const std::string TagOsCount;
extern const std::string SubJudge;
extern const std::string SubAddTo;
extern const std::string SubRes;
extern const std::string SubFilter;
extern const std::string SubTarget;
extern const std::string SubPath;
extern const std::string SubResult;
extern const std::string MarkSsNot;
extern const std::string MarkSsContain;
extern const std::string MarkSsMojiTanni;
extern const std::string MarkAST;
extern const std::string MarkNAST;
extern const std::string TagIndex;
extern const std::string TagOsAssign;
extern const std::string SubProc;
extern const std::string AsterCount0;
extern const std::string AsterSplit0;

// Project file field names and truth words.
extern const std::string CON_A;
// CON_A and CON_B are written only for ends already set, and _1Gyo2Con passes over them, so
// changing their text changes the file's bytes but not what loading returns.
extern const std::string CON_B;
// KEY_A and KEY_B are written on each connection line, even when empty, and are the only keys
// _1Gyo2Con fills; a file whose item names no longer match these texts loads connections with both
// keys empty.
extern const std::string KEY_A;
extern const std::string KEY_B;
// Written from Bool2String(c.again). On reading, only a value equal to BoolTrue once its tabs are
// dropped sets the mark, so any other text, BoolFalse included, reads as false; cCon2File::Load
// keeps only the keys, so the mark read is not stored.
extern const std::string AGAIN;
extern const std::string ULNumber;
extern const std::string UnitNumber;
extern const std::string UnitACT;
extern const std::string InfoNumber;
extern const std::string ACT;
extern const std::string CAT;
extern const std::string VAL;
extern const std::string PLKEY;
// Bool2String returns a reference to this object or to BoolFalse, not a copy, so the reference
// stays valid until static destruction.
extern const std::string BoolTrue;
extern const std::string BoolFalse;

// Project file names.
extern const std::string PrjParam_txt;
extern const std::string FileList_txt;
extern const std::string UnitList_txt;
extern const std::string ConList_txt;
extern const std::string PathList_txt;
extern const std::string RuleList_txt;
extern const std::string AllResultList_txt;

// Section tags of the project file.
extern const std::string TagPP;
extern const std::string TagFL;
extern const std::string TagUL;
extern const std::string TagCL;
extern const std::string TagPL;
extern const std::string TagRL;
extern const std::string TagARL;

}  // namespace kw
